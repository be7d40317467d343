/*
 * Resolves towns from one fixed table and turns a town into its save keys. The town being played
 * comes from the TownFinish of the running scene, the town to start in from the save, and both
 * fall back to the first table entry. Travel is gated on the scene being in the build and the
 * preceding town being finished; the choice is written before the scene load is requested.
 */
#include "game/core/towns.h"

#include <array>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "game/core/save_system_manager.h"
#include "game/core/town_finish.h"

namespace game {

namespace {
constexpr std::array<Town, 2> kTowns{{
    {1, 1, "Scrap Town", towntext::kFirstTownName, ""},
    {2, 3, "Harbour", towntext::kHarbourName, "harbour."},
}};
} // namespace

std::span<const Town> towns() {
    return kTowns;
}

const Town* townNumbered(int number) {
    for (const Town& t : kTowns)
        if (t.number == number) return &t;
    return nullptr;
}

const Town& currentTown() {
    if (const TownFinish* finish = TownFinish::instance.get())
        if (const Town* t = townNumbered(finish->townNumber)) return *t;
    return kTowns.front();
}

std::string townKey(const Town& town, std::string_view key) {
    // The harbour's "townFinished" is kept as "harbour.townFinished".
    return town.keyPrefix + std::string(key);
}
std::string townKey(std::string_view key) {
    return townKey(currentTown(), key);
}

bool townFinished(const Town& town) {
    return SaveSystemManager::LoadField(townKey(town, TownFinish::kFinishedKey), false);
}

int townsFinished() {
    int n = 0;
    for (const Town& t : kTowns)
        n += townFinished(t) ? 1 : 0;
    return n;
}

const Town& savedTown() {
    const int number = SaveSystemManager::LoadField(kCurrentTownKey, 1);
    if (const Town* t = townNumbered(number)) return *t;
    eng::log::error("[SAVE] - Saved \"" + std::string(kCurrentTownKey) + "\" = " + std::to_string(number) +
                    " names no town; starting in " + kTowns.front().name);
    return kTowns.front();
}

const Town* nextTown(const Town& town, const eng::Engine& engine) {
    // Counting up needs the table's numbers to be consecutive.
    const Town* next = townNumbered(town.number + 1);
    return next && engine.hasScene(next->sceneIndex) ? next : nullptr;
}

bool canTravelTo(const Town& town, const eng::Engine& engine) {
    if (!engine.hasScene(town.sceneIndex)) return false;
    // Number 0 matches no entry, so the first town has no predecessor to finish.
    const Town* before = townNumbered(town.number - 1);
    return !before || townFinished(*before);
}

bool travelTo(const Town& town, eng::Engine& engine) {
    if (!canTravelTo(town, engine)) return false;
    {
        // The inner block closes the batch before the load is requested.
        SaveBatch together(SaveBatch::Sync::Now);
        SaveSystemManager::SaveField(kCurrentTownKey, town.number);
    }
    eng::log::info(std::string("travelling to ") + town.name);
    engine.loadScene(town.sceneIndex);
    return true;
}

} // namespace game
