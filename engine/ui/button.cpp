/*
 * Turns pointer calls into press, release and click events; pressedBy_ is the one piece of state
 * and decides which pointer may finish a press.
 */
#include "engine/ui/button.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/object.h"

namespace eng {

namespace {

void fire(const SceneEvent& event, const UiButton& button, const char* what) {
    try {
        event.invoke();
    } catch (const std::exception& e) {
        log::error(std::string("button '") + button.object().name() + "' " + what +
                   " listener failed: " + e.what());
    }
}

} // namespace

void UiButton::pointerDown(int pointer) {
    if (!interactable || pressedBy_ || !isActiveAndEnabled()) return;
    pressedBy_ = pointer;
    fire(onPress, *this, "press");
}

void UiButton::pointerUp(int pointer, bool inside) {
    if (pressedBy_ != pointer) return;
    // Cleared before the listeners run, so they already see pressed() as false.
    pressedBy_.reset();
    fire(onRelease, *this, "release");
    // The release may have hidden or locked the button; then there is no click.
    if (inside && interactable && isActiveAndEnabled()) fire(onClick, *this, "click");
}

void UiButton::click() {
    constexpr int kKeyPointer = -1;
    if (pressedBy_) return;
    // On a button that is not interactable or not active this leaves pressedBy_ empty, so the
    // pointerUp that follows returns without firing anything.
    pointerDown(kKeyPointer);
    pointerUp(kKeyPointer, true);
}

void UiButton::pointerCancel(int pointer) {
    if (pressedBy_ != pointer) return;
    pressedBy_.reset();
    fire(onRelease, *this, "release");
}

} // namespace eng
