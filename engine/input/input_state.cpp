/*
 * Gathers arriving events into the held state at once, but collects presses, releases, wheel
 * movement and the event list in a second set of fields. Starting a frame moves that set into the
 * fields readers see and empties it, so a frame's news stays fixed while further events arrive.
 */
#include "engine/input/input_state.h"

#include <algorithm>

namespace eng {

void InputState::beginFrame() {
    std::copy(std::begin(nextPressed_), std::end(nextPressed_), std::begin(pressed_));
    std::copy(std::begin(nextReleased_), std::end(nextReleased_), std::begin(released_));
    std::fill(std::begin(nextPressed_), std::end(nextPressed_), false);
    std::fill(std::begin(nextReleased_), std::end(nextReleased_), false);
    // Swapping hands over the new events without copying; the clear then drops the previous
    // frame's.
    events_.swap(nextEvents_);
    nextEvents_.clear();
    wheel_ = nextWheel_;
    nextWheel_ = {0, 0};
}

void InputState::apply(const InputEvent& event) {
    if (const auto* p = std::get_if<PointerEvent>(&event)) {
        auto it =
            std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == p->id; });
        if (p->id == kMousePointer) mouse_ = p->position;
        switch (p->phase) {
        case PointerPhase::Down:
            // Already down: its release was lost. The press starts over where it lands, and
            // readers of the events (the UI) end the old press first.
            if (it != pointers_.end())
                *it = {p->id, p->position, p->position};
            else
                pointers_.push_back({p->id, p->position, p->position});
            break;
        case PointerPhase::Move:
            // A move of an unpressed pointer is not queued as an event, though the mouse position
            // above has already changed.
            if (it == pointers_.end()) return;
            it->position = p->position;
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            if (it == pointers_.end()) return;
            pointers_.erase(it);
            break;
        }
    } else if (const auto* k = std::get_if<KeyEvent>(&event)) {
        std::size_t i = index(k->key);
        if (i == 0) return;
        // Held changes at once, so a tap between two frames reports both pressed and released
        // while keyHeld is already false.
        if (k->down && !k->repeat && !held_[i]) nextPressed_[i] = true;
        if (!k->down && held_[i]) nextReleased_[i] = true;
        held_[i] = k->down;
    } else if (const auto* w = std::get_if<WheelEvent>(&event)) {
        nextWheel_ += w->delta;
    }
    nextEvents_.push_back(event);
}

void InputState::releaseAll() {
    for (std::size_t i = 1; i < kKeys; ++i)
        if (held_[i]) apply(KeyEvent{static_cast<Key>(i), false, false});
    // Each Cancel erases its pointer inside apply(), which is what ends this loop.
    while (!pointers_.empty())
        apply(PointerEvent{pointers_.back().id, PointerPhase::Cancel, pointers_.back().position});
}

std::optional<Pointer> InputState::pointer(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p;
    return std::nullopt;
}

} // namespace eng
