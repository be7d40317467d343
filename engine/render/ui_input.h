#pragma once
// Hands the frame's pointer and key events to the UI, which queues them for its input stage.

#include "engine/render/input.h"

namespace eng {

class UiSystem;

void forwardInputToUi(const InputState& input, UiSystem& ui);

} // namespace eng
