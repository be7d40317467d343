#pragma once
// The platform's input events gathered into keys and pointers held, frame by frame. This is
// the one record of what is held: the UI, the platform and the game all read it.

#include <optional>
#include <vector>

#include "engine/input/input_event.h"

namespace eng {

struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 downPosition{0, 0};
};

// What is held now and what changed this frame. The platform calls apply() for each event as
// it arrives; beginFrame() (the input service's input stage) makes everything that arrived
// since the previous frame this frame's news. Events that come while no frame runs (a paused
// window letting go of everything) are therefore never lost: the next frame sees them.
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
    // Arrived since the last beginFrame(), for the next frame.
    bool nextPressed_[kKeys] = {};
    bool nextReleased_[kKeys] = {};
    std::vector<InputEvent> nextEvents_;
    Vec2 nextWheel_{0, 0};
};

} // namespace eng
