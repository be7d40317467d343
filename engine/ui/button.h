#pragma once
// An on-screen button: its UiRect is where it can be pressed. A press, the release of that
// press and, when the pointer is let go over the button, a click: always in that order, as
// scene events (set in the scene) and as code listeners (onClick.addListener(...)).
//
// A button that is not interactable still takes the pointers that land on it (nothing under
// it reacts) but reports nothing. One pointer at a time holds a button. A button switched
// off or hidden while held forgets the press without reporting a release.
//
// A button may have a shortcut key: the key going down presses and clicks the topmost shown
// button with that shortcut whose centre nothing covers (a panel over it takes the key too).

#include <optional>

#include "engine/input/input_event.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace eng {

class UiButton final : public Cloneable<UiButton, Component> {
public:
    bool interactable = true;
    Key shortcut = Key::Unknown;
    SceneEvent onPress;
    SceneEvent onRelease;
    SceneEvent onClick;

    void setInteractable(bool value) { interactable = value; }
    bool pressed() const { return pressedBy_.has_value(); }

    // Pointer handling, driven by the UI system (and by the autopilot). `inside` tells whether
    // the pointer was let go over this button. A release is reported even when the button
    // stopped being interactable while held; the click is not.
    void pointerDown(int pointer);
    void pointerUp(int pointer, bool inside);
    void pointerCancel(int pointer);
    // A whole press and click at once, as the shortcut key gives it; nothing while held.
    void click();

    // A copy of a held button is not held: the pointer belongs to the original.
    void onEnable() override { pressedBy_.reset(); }
    void onDisable() override { pressedBy_.reset(); }

private:
    std::optional<int> pressedBy_;
};

} // namespace eng
