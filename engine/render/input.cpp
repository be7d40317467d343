/*
 * Folds platform events into held state plus what changed since beginFrame, which clears the
 * changes but keeps held keys and pointers. A pointer event that does not fit the tracked state,
 * such as a move without a down, returns early and stays out of the event list.
 */
#include "engine/render/input.h"

#include <algorithm>

namespace eng {

void InputState::beginFrame() {
    std::fill(std::begin(pressed_), std::end(pressed_), false);
    std::fill(std::begin(released_), std::end(released_), false);
    events_.clear();
    wheel_ = {0, 0};
}

void InputState::apply(const InputEvent& event) {
    if (const auto* p = std::get_if<PointerEvent>(&event)) {
        auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == p->id; });
        // Stored before the early returns, so the mouse position follows hovering with no button
        // held.
        if (p->id == kMousePointer) mouse_ = p->position;
        switch (p->phase) {
        case PointerPhase::Down:
            if (it != pointers_.end()) return; // already down: a duplicate from the platform
            pointers_.push_back({p->id, p->position, p->position});
            break;
        case PointerPhase::Move:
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
        // Slot 0 is Key::Unknown, and index() sends out-of-range keys there too.
        if (i == 0) return;
        // A quick tap inside one frame sets both pressed and released while held ends up false.
        if (k->down && !k->repeat && !held_[i]) pressed_[i] = true;
        if (!k->down && held_[i]) released_[i] = true;
        held_[i] = k->down;
    } else if (const auto* w = std::get_if<WheelEvent>(&event)) {
        wheel_ += w->delta;
    }
    events_.push_back(event);
}

void InputState::releaseAll() {
    for (std::size_t i = 1; i < kKeys; ++i)
        if (held_[i]) apply(KeyEvent{static_cast<Key>(i), false, false});
    while (!pointers_.empty()) apply(PointerEvent{pointers_.back().id, PointerPhase::Cancel, pointers_.back().position});
}

std::optional<Pointer> InputState::pointer(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p;
    return std::nullopt;
}

} // namespace eng
