#pragma once
// The frame's input for everything that reads keys and pointers directly. The platform fills
// it at the start of each frame, before the engine runs the frame.

#include "engine/render/input.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class InputService : public Service {
public:
    explicit InputService(Engine&) {}
    InputState& state() { return state_; }
    const InputState& state() const { return state_; }

private:
    InputState state_;
};

} // namespace eng
