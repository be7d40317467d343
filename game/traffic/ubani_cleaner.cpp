/*
 * Waits for a district to open and its garbage places to empty, then plays the clean-up and times
 * it. start launches CleanRoutine, which stamps openedAt_ when it first sees ubanOpened and hands
 * the places chosen by placesFor to CleanUp. CleanUp sets cleaned and calls noteSweep, which needs
 * that stamp to compare the sweep with the saved best.
 */
#include "game/traffic/ubani_cleaner.h"

#include <string>

#include "engine/core/log.h"
#include "engine/fx/particle_effect.h"
#include "engine/scene/engine.h"
#include "engine/tween/tween.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/save_system_manager.h"
#include "game/core/towns.h"
#include "game/truck/truck_controller.h"
#include "game/ui/finish_panel.h"
#include "game/ui/texts.h"

namespace game {

void UbaniCleaner::start() {
    eng::startRoutine(*this, CleanRoutine());
}

// count must be 0 to 3, as it indexes two three-entry arrays. missingLogged_ is shared by all
// slots: with count 3 and the last two places unset, one place is returned and only garbagePlace1
// is logged.
std::vector<eng::Ref<eng::Object>> UbaniCleaner::placesFor(int count) {
    const eng::Ref<eng::Object>* fields[] = {&garbagePlace, &garbagePlace1, &garbagePlace2};
    const char* names[] = {"garbagePlace", "garbagePlace1", "garbagePlace2"};
    std::vector<eng::Ref<eng::Object>> places;
    for (int i = 0; i < count; ++i) {
        if (*fields[i]) {
            places.push_back(*fields[i]);
        } else if (!missingLogged_) {
            missingLogged_ = true;
            eng::log::error("UbaniCleaner " + object().name() + " has no " + names[i] +
                            "; cleaning without it");
        }
    }
    return places;
}

eng::Routine UbaniCleaner::CleanRoutine() {
    for (;;) {
        for (int i = 0; i < 4; ++i)
            co_await eng::EndOfFrame{};
        if (!ubanOpened) continue;
        if (openedAt_ < 0) openedAt_ = engine().time().preciseTime;
        const bool flags[] = {oneGarbagePlace, twoGarbagePlace, threeGarbagePlace};
        // Waiting for CleanUp means cleaned is already true when the next count is tested, so with
        // flags one and three both set only count 1 runs.
        for (int count = 1; count <= 3; ++count)
            if (flags[count - 1] && !cleaned)
                co_await eng::WaitRoutine{eng::startRoutine(*this, CleanUp(placesFor(count)))};
    }
}

// places is taken by value so that it lives in the routine's frame, where the test below refers to
// it across frames. An empty list passes that test at once.
eng::Routine UbaniCleaner::CleanUp(std::vector<eng::Ref<eng::Object>> places) {
    // A place removed from the scene counts as empty.
    // Held in a local: a waiter with a heap-held test must not be a temporary of the co_await.
    eng::WaitUntil emptied{[&places] {
        for (const eng::Ref<eng::Object>& place : places)
            if (place && place->transform().childCount() > 0) return false;
        return true;
    }};
    co_await emptied;

    if (cleanerCM) CinemachineController::instance->StartCameraTransitionRoutine(*cleanerCM);
    co_await eng::WaitRealSeconds{2.0f};

    for (const eng::Ref<eng::Object>& place : places) {
        if (!place) continue;
        // The parent sinks, taking the place with it; a place without a parent stays where it is.
        if (eng::Transform* ground = place->transform().parent())
            eng::tween::moveY(ground->object(), kSunkHeight, garbagePlaceGoDownTime);
    }
    if (cleanParticle) cleanParticle->play();
    co_await eng::WaitRealSeconds{2.0f};

    if (cleanParticle) cleanParticle->stop();
    cleaned = true;
    noteSweep();
    if (TruckController::instance && TruckController::instance->nextUbaniIndicator)
        TruckController::instance->nextUbaniIndicator->target = nextUbani;
}

// The key uses the object's name, so renaming a district starts its record afresh.
float UbaniCleaner::bestSweepSeconds() const {
    return SaveSystemManager::LoadField(townKey(object().name() + kBestSuffix), 0.0f, 0.0f, 1e7f, 0.0f);
}

void UbaniCleaner::noteSweep() {
    if (openedAt_ < 0) return;
    const float took = static_cast<float>(engine().time().preciseTime - openedAt_);
    const float best = bestSweepSeconds();
    if (best > 0 && took >= best) return;
    SaveSystemManager::SaveField(townKey(object().name() + kBestSuffix), took);
    // The first sweep only sets the time to beat.
    if (best > 0 && TruckController::instance && TruckController::instance->randTextPopUpPrefab &&
        TruckController::instance->randTextPopUpPoint)
        TruckController::instance->SpawnRandTextPopup(
            std::string(Texts::of(engine()).get(towntext::kBestSweep)) + " " +
            FinishPanel::formatPlayTime(took));
}

} // namespace game
