#include "engine/anim/anim_service.h"

#include <algorithm>

#include "engine/scene/engine.h"

namespace eng {

void AnimatorService::add(Animator& animator) {
    for (auto& r : animators_)
        if (r.get() == &animator) return;
    animators_.emplace_back(animator);
}

void AnimatorService::remove(Animator& animator) {
    for (auto& r : animators_)
        if (r.get() == &animator) r = nullptr;
    if (!iterating_) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

std::size_t AnimatorService::count() const {
    return static_cast<std::size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](auto& r) { return bool(r); }));
}

void AnimatorService::onStage(Stage stage) {
    if (stage == Stage::FrameTweens) run(false);
    if (stage == Stage::PhysicsTweens) run(true);
}

void AnimatorService::run(bool physics) {
    const Time& t = engine_.time();
    ++iterating_;
    // Events may enable animators (appended, run this pass) or disable them (slots emptied).
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        bool wantsPhysics = a->updateMode == AnimatorUpdate::Physics;
        if (wantsPhysics != physics) continue;
        float dt = physics ? t.fixedDeltaTime
                           : (a->updateMode == AnimatorUpdate::Unscaled ? t.unscaledDeltaTime : t.deltaTime);
        a->step(dt);
    }
    --iterating_;
    if (!iterating_) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

} // namespace eng
