/*
 * Keeps the list of enabled animators and steps each one in either the frame or the physics tween
 * stage, chosen by its update mode.
 */
#pragma once
// Updates every enabled animator at its point of the frame.

#include "engine/anim/animator.h"
#include "engine/scene/ref_list.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class AnimatorService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kAnimation;
    explicit AnimatorService(Engine& engine) : engine_(engine) {}
    void onStage(Stage stage) override;
    // Animator::onEnable() adds the animator here and its onDisable() removes it.
    void add(Animator& animator) { animators_.add(animator); }
    void remove(Animator& animator) { animators_.remove(animator); }
    std::size_t count() const { return animators_.size(); }

private:
    void run(bool physics);
    Engine& engine_;
    RefList<Animator> animators_;
};

} // namespace eng
