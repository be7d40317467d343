#pragma once
// The engine's one input state. The platform (or a test) applies events to it as they arrive;
// the input stage, first in every frame, turns what arrived into the frame's news before the
// UI and the game read it.

#include "engine/input/input_state.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class InputService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kInput;
    explicit InputService(Engine&) {}
    void onStage(Stage stage) override {
        if (stage == Stage::Input) state_.beginFrame();
    }
    InputState& state() { return state_; }
    const InputState& state() const { return state_; }
    void apply(const InputEvent& event) { state_.apply(event); }

private:
    InputState state_;
};

} // namespace eng
