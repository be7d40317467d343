#pragma once
// Updates every enabled animator at its point of the frame.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class AnimatorService : public Service {
public:
    explicit AnimatorService(Engine& engine) : engine_(engine) {}
    void onStage(Stage stage) override;
    void add(Animator& animator);
    void remove(Animator& animator);
    std::size_t count() const;

private:
    void run(bool physics);
    Engine& engine_;
    std::vector<Ref<Animator>> animators_;
    int iterating_ = 0;
};

} // namespace eng
