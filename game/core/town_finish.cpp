/*
 * Follows one town's progress to its end: it loads the saved totals, adds play time each frame,
 * takes in wrecks and earnings through static calls, and checks whether every district and
 * expansion is done. The first time they all are, it saves the totals with the finished mark,
 * reports it and runs the celebration, which ends with the panel. From then on the totals stand
 * still.
 */
#include "game/core/town_finish.h"

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/core/towns.h"
#include "game/economy/construction.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/finish_panel.h"

namespace game {

eng::Ref<TownFinish> TownFinish::instance;

// Gives each town its own save keys; a number that matches no town falls back to the bare name.
std::string TownFinish::key(const char* name) const {
    const Town* town = townNumbered(townNumber);
    return town ? townKey(*town, name) : std::string(name);
}

void TownFinish::awake() {
    instance = eng::Ref<TownFinish>(this);
}

// Clears the shared reference only if it still points here, so a successor that has already woken
// keeps its place. An unfinished town saves its play time since the last periodic save; a finished
// one did so in Finish().
void TownFinish::onDestroy() {
    if (instance.get() == this) {
        if (!finished) saveStats();
        instance = {};
    }
}

void TownFinish::start() {
    finished = SaveSystemManager::LoadField(key(kFinishedKey), finished);
    // Negative saved totals become 0. With zero as the first argument, a NaN does too.
    stats.playSeconds = std::max(0.0f, SaveSystemManager::LoadField(key(kPlaySecondsKey), 0.0f));
    stats.wrecksPressed = std::max(0, SaveSystemManager::LoadField(key(kWrecksKey), 0));
    stats.moneyEarned = std::max(0, SaveSystemManager::LoadField(key(kEarnedKey), 0));
    if (districts.empty())
        eng::log::error("TownFinish " + object().name() + " lists no districts: the town never finishes");
}

void TownFinish::update() {
    if (finished) return;
    const double dt = engine().time().deltaTime;
    stats.playSeconds += dt;
    unsavedSeconds_ += dt;
    if (unsavedSeconds_ >= kSaveEvery) {
        unsavedSeconds_ = 0;
        // The cast picks the float overload; a double would reach the catch-all template, which
        // logs an error and saves nothing.
        SaveSystemManager::SaveField(key(kPlaySecondsKey), static_cast<float>(stats.playSeconds));
    }
    if (allClean()) Finish();
}

void TownFinish::notePressed() {
    TownFinish* self = instance.get();
    if (!self || self->finished) return;
    ++self->stats.wrecksPressed;
    SaveSystemManager::SaveField(self->key(kWrecksKey), self->stats.wrecksPressed);
}

void TownFinish::noteEarned(int amount) {
    TownFinish* self = instance.get();
    if (!self || self->finished || amount <= 0) return;
    // 0LL widens the sum before it can overflow: 2147483000 + 1000 gives 2147484000, which is then
    // capped at 2147483647.
    self->stats.moneyEarned =
        static_cast<int>(std::min<long long>(INT_MAX, 0LL + self->stats.moneyEarned + amount));
    SaveSystemManager::SaveField(self->key(kEarnedKey), self->stats.moneyEarned);
}

bool TownFinish::allClean() const {
    // all_of is true for an empty list, so without this a town with no districts would finish on
    // its first update. Empty expansions do pass, while an unset reference in either list holds
    // the finish back.
    if (districts.empty()) return false;
    return std::all_of(districts.begin(), districts.end(),
                       [](const eng::Ref<UbaniCleaner>& d) { return d && d->cleaned; }) &&
           std::all_of(expansions.begin(), expansions.end(),
                       [](const eng::Ref<Construction>& site) { return site && site->unlocked; });
}

void TownFinish::saveStats() {
    SaveBatch together;
    SaveSystemManager::SaveField(key(kPlaySecondsKey), static_cast<float>(stats.playSeconds));
    SaveSystemManager::SaveField(key(kWrecksKey), stats.wrecksPressed);
    SaveSystemManager::SaveField(key(kEarnedKey), stats.moneyEarned);
}

void TownFinish::Finish() {
    if (finished) return;
    finished = true;
    {
        // saveStats() opens a batch inside this one, so its totals wait and commit together with
        // the finished mark. The braces end the batch before Flush(), which would otherwise run
        // with the saves still held back.
        SaveBatch together;
        saveStats();
        SaveSystemManager::SaveField(key(kFinishedKey), true);
    }
    SaveSystemManager::Flush();
    eng::log::info("town " + std::to_string(townNumber) + " finished after " +
                   std::to_string(static_cast<int>(stats.playSeconds)) + " s, " +
                   std::to_string(stats.wrecksPressed) + " wrecks pressed, " +
                   std::to_string(stats.moneyEarned) + " money earned");
    if (TaviEventsManager::instance)
        TaviEventsManager::instance->CallTownFinished(townNumber, static_cast<int>(stats.playSeconds));
    celebrating_ = true;
    eng::startRoutine(*this, CelebrateRoutine());
}

eng::Routine TownFinish::CelebrateRoutine() {
    GameManager* gm = GameManager::instance.get();
    if (gm) gm->hapticManager.PlayHaptic(hapticName);
    if (CinemachineController* director = CinemachineController::instance.get())
        for (const eng::Ref<eng::Object>& view : tourViews)
            if (view) director->StartCameraTransitionRoutine(*view);
    // With five points, even rounds fire at 0, 2 and 4, odd ones at 1 and 3. The wait follows the
    // last round too.
    for (int round = 0; round < fireworkRounds; ++round) {
        // Each round goes off at every other point, turn about, so the sky keeps busy.
        if (gm)
            for (std::size_t i = round % 2; i < fireworkPoints.size(); i += 2)
                if (fireworkPoints[i])
                    gm->vfxManager.SpawnVfx(effectName, fireworkPoints[i]->transform().position());
        co_await eng::WaitRealSeconds{fireworkInterval};
    }
    // A missing director counts as done, so the panel still comes.
    eng::WaitUntil toured{[] {
        return !CinemachineController::instance || !CinemachineController::instance->camTransitionInProgress;
    }};
    co_await toured;
    celebrating_ = false;
    if (panel) panel->Show(stats);
}

} // namespace game
