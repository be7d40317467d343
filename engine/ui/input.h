#pragma once
// The pointer and key events the UI takes. The platform translates its own events into these:
// positions are screen pixels from the top-left corner, y down (the window's convention).

#include <cstdint>

#include "engine/core/math.h"

namespace eng {

enum class UiPointerPhase : std::uint8_t { Down, Move, Up, Cancel };

struct UiPointerEvent {
    int id = 0; // the mouse, or one touch; ids are the platform's
    UiPointerPhase phase = UiPointerPhase::Down;
    Vec2 position{0, 0};
};

// The keys the UI listens to; the platform maps every other key to Other.
enum class UiKey : std::uint8_t { Other, Left, Right, Up, Down, W, A, S, D, Count };

struct UiKeyEvent {
    UiKey key = UiKey::Other;
    bool down = true;
};

} // namespace eng
