#include "game/core/splash_screen_controller.h"

#include "engine/analytics/analytics.h"
#include "engine/input/input_service.h"
#include "engine/scene/engine.h"
#include "engine/ui/graphics.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/devices.h"
#include "game/core/towns.h"
#include "game/ui/texts.h"

namespace game {

void SplashScreenController::awake() {
    engine().time().targetFrameRate = targetFrameRate;
}

void SplashScreenController::start() {
    if (auto* analytics = engine().service<Devices>().analytics) analytics->initialise();
    if (TaviEventsManager::instance) TaviEventsManager::instance->CallGameplayStarted();
    // Where a tap is wanted, the prompt asks for it from the first picture: a tap made during
    // the second below counts, so the game still comes one second after this start at the
    // earliest, and no one waits a second before being told what to do.
    if (engine().service<Devices>().waitForTap) {
        waitingForTap_ = true;
        if (tapPrompt) {
            promptText_ = tapPrompt->text;
            tapPrompt->text = std::string(Texts::of(engine()).get("start.tap"));
        }
    }
    eng::startRoutine(*this, LoadGame());
}

void SplashScreenController::update() {
    // A tap during the first second counts too: the browser's sound is unlocked by it.
    const eng::InputState& input = engine().service<eng::InputService>().state();
    for (const eng::InputEvent& e : input.events())
        if (auto* p = std::get_if<eng::PointerEvent>(&e); p && p->phase == eng::PointerPhase::Up)
            tapped_ = true;
    if (input.keyPressed(eng::Key::Enter) || input.keyPressed(eng::Key::Space)) tapped_ = true;
    if (tapped_ && waitingForTap_) {
        // Taken: the prompt says again what it said before (the game is on its way).
        waitingForTap_ = false;
        if (tapPrompt) tapPrompt->text = promptText_;
    }
}

eng::Routine SplashScreenController::LoadGame() {
    co_await eng::WaitRealSeconds{1};
    if (engine().service<Devices>().waitForTap && !tapped_)
        co_await eng::WaitUntil{[this] { return tapped_; }};
    // The town the player was last in; the first one when its scene is not in this build.
    const Town& town = savedTown();
    engine().loadScene(engine().hasScene(town.sceneIndex) ? town.sceneIndex : kGameSceneIndex);
}

} // namespace game
