#include "engine/anim/anim_service.h"

#include "engine/scene/engine.h"

namespace eng {

void AnimatorService::onStage(Stage stage) {
    if (stage == Stage::FrameTweens) run(false);
    if (stage == Stage::PhysicsTweens) run(true);
}

void AnimatorService::run(bool physics) {
    const Time& t = engine_.time();
    // Events may enable animators (they run in this pass too) or disable them.
    animators_.forEach([&](Animator& a) {
        if (!a.isActiveAndEnabled()) return;
        bool wantsPhysics = a.updateMode == AnimatorUpdate::Physics;
        if (wantsPhysics != physics) return;
        float dt = physics ? t.fixedDeltaTime
                           : (a.updateMode == AnimatorUpdate::Unscaled ? t.unscaledDeltaTime : t.deltaTime);
        a.step(dt);
    });
}

} // namespace eng
