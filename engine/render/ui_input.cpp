/*
 * Passes the frame's pointer events and key events to the UI in their listed order, leaving out
 * key repeats.
 */
#include "engine/render/ui_input.h"

#include "engine/ui/ui_system.h"

namespace eng {

void forwardInputToUi(const InputState& input, UiSystem& ui) {
    for (const InputEvent& e : input.events()) {
        if (const auto* p = std::get_if<PointerEvent>(&e)) {
            ui.pointer(*p);
        } else if (const auto* k = std::get_if<KeyEvent>(&e); k && !k->repeat) {
            ui.key(*k);
        }
    }
}

} // namespace eng
