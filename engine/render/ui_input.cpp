#include "engine/render/ui_input.h"

#include "engine/ui/ui_system.h"

namespace eng {

namespace {

UiKey uiKey(Key k) {
    switch (k) {
    case Key::Left: return UiKey::Left;
    case Key::Right: return UiKey::Right;
    case Key::Up: return UiKey::Up;
    case Key::Down: return UiKey::Down;
    case Key::W: return UiKey::W;
    case Key::A: return UiKey::A;
    case Key::S: return UiKey::S;
    case Key::D: return UiKey::D;
    default: return UiKey::Other;
    }
}

UiPointerPhase uiPhase(PointerPhase p) {
    switch (p) {
    case PointerPhase::Down: return UiPointerPhase::Down;
    case PointerPhase::Move: return UiPointerPhase::Move;
    case PointerPhase::Up: return UiPointerPhase::Up;
    case PointerPhase::Cancel: break;
    }
    return UiPointerPhase::Cancel;
}

} // namespace

void forwardInputToUi(const InputState& input, UiSystem& ui) {
    for (const InputEvent& e : input.events()) {
        if (const auto* p = std::get_if<PointerEvent>(&e)) {
            ui.pointer(UiPointerEvent{p->id, uiPhase(p->phase), p->position});
        } else if (const auto* k = std::get_if<KeyEvent>(&e); k && !k->repeat) {
            ui.key(UiKeyEvent{uiKey(k->key), k->down});
        }
    }
}

} // namespace eng
