/*
 * Runs the start-up sequence: frame rate in awake, then analytics and the play-started report in
 * start, which launches the routine that loads the game scene.
 */
#include "game/core/splash_screen_controller.h"

#include "engine/analytics/analytics.h"
#include "engine/scene/engine.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/devices.h"

namespace game {

void SplashScreenController::awake() {
    engine().time().targetFrameRate = targetFrameRate;
}

void SplashScreenController::start() {
    // The analytics pointer may be null, and the sequence then goes on without it.
    if (auto* analytics = engine().service<Devices>().analytics) analytics->initialise();
    if (TaviEventsManager::instance) TaviEventsManager::instance->CallGameplayStarted();
    eng::startRoutine(*this, LoadGame());
}

eng::Routine SplashScreenController::LoadGame() {
    co_await eng::WaitRealSeconds{1};
    engine().loadScene(kGameSceneIndex);
}

} // namespace game
