#include "game/core/splash_screen_controller.h"

#include "engine/analytics/analytics.h"
#include "engine/input/input_service.h"
#include "engine/scene/engine.h"
#include "engine/ui/graphics.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/devices.h"
#include "game/ui/texts.h"

namespace game {

void SplashScreenController::awake() {
    engine().time().targetFrameRate = targetFrameRate;
}

void SplashScreenController::start() {
    if (auto* analytics = engine().service<Devices>().analytics) analytics->initialise();
    if (TaviEventsManager::instance) TaviEventsManager::instance->CallGameplayStarted();
    eng::startRoutine(*this, LoadGame());
}

void SplashScreenController::update() {
    // A tap during the first second counts too: the browser's sound is unlocked by it.
    const eng::InputState& input = engine().service<eng::InputService>().state();
    for (const eng::InputEvent& e : input.events())
        if (auto* p = std::get_if<eng::PointerEvent>(&e); p && p->phase == eng::PointerPhase::Up) tapped_ = true;
    if (input.keyPressed(eng::Key::Enter) || input.keyPressed(eng::Key::Space)) tapped_ = true;
}

eng::Routine SplashScreenController::LoadGame() {
    co_await eng::WaitRealSeconds{1};
    if (engine().service<Devices>().waitForTap && !tapped_) {
        if (tapPrompt) tapPrompt->text = std::string(Texts::of(engine()).get("start.tap"));
        waitingForTap_ = true;
        co_await eng::WaitUntil{[this] { return tapped_; }};
        waitingForTap_ = false;
    }
    engine().loadScene(kGameSceneIndex);
}

} // namespace game
