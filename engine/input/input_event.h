#pragma once
// Pointer and key events as every platform delivers them (desktop window, browser, tests) and
// as the UI and the game read them. Positions are drawable pixels with the origin at the
// top-left corner, y down.

#include <cstdint>
#include <variant>

#include "engine/core/math.h"

namespace eng {

enum class Key : std::uint8_t {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Enter,
    Escape,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class PointerPhase : std::uint8_t { Down, Move, Up, Cancel };

// The mouse's left button is pointer 0; touches count from 1.
inline constexpr int kMousePointer = 0;

struct PointerEvent {
    int id = kMousePointer;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0, 0};
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    bool repeat = false;
};

struct WheelEvent {
    Vec2 delta{0, 0}; // +y scrolls up
};

using InputEvent = std::variant<PointerEvent, KeyEvent, WheelEvent>;

} // namespace eng
