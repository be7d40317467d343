#pragma once
// Pointer and key input as every platform delivers it (desktop window, browser, tests) and as
// the UI reads it. Positions are drawable pixels with the origin at the top-left corner.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class Key : std::uint8_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Backspace, Tab,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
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

struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 downPosition{0, 0};
};

// What is held now and what changed this frame. The platform calls beginFrame() once per frame,
// then apply() for each event in order.
class InputState {
public:
    void beginFrame();
    void apply(const InputEvent& event);
    // Lets go of every key and pointer (pointers get Cancel events); for focus loss.
    void releaseAll();

    bool keyHeld(Key k) const { return held_[index(k)]; }
    bool keyPressed(Key k) const { return pressed_[index(k)]; }   // went down this frame
    bool keyReleased(Key k) const { return released_[index(k)]; } // went up this frame

    const std::vector<Pointer>& pointers() const { return pointers_; } // those pressed now
    std::optional<Pointer> pointer(int id) const;
    Vec2 mousePosition() const { return mouse_; }
    void setMousePosition(Vec2 p) { mouse_ = p; }
    Vec2 wheel() const { return wheel_; }
    // This frame's events, in order.
    const std::vector<InputEvent>& events() const { return events_; }

private:
    static std::size_t index(Key k) {
        auto i = static_cast<std::size_t>(k);
        return i < kKeys ? i : 0;
    }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    bool held_[kKeys] = {};
    bool pressed_[kKeys] = {};
    bool released_[kKeys] = {};
    std::vector<Pointer> pointers_;
    std::vector<InputEvent> events_;
    Vec2 mouse_{0, 0};
    Vec2 wheel_{0, 0};
};

} // namespace eng
