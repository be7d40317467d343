#pragma once
// The on-screen joystick. Its UiRect is the zone where a thumb can start it; the UI system
// gives it only touches that no button or blocking image took. A floating joystick puts its
// base where the thumb lands; a fixed one measures from where its base rests. The knob
// follows the thumb up to `radius` away. Both axes lie in [-1, 1] and together within the
// unit circle; a push shorter than the dead zone reads as zero and the output grows smoothly
// from the dead zone's edge. Letting go, hiding or switching the joystick off sets both to 0.
// On desktop the arrow keys and W, A, S, D drive it while no pointer holds it.

#include <optional>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace eng {

// The axes for a thumb `delta` canvas units from the origin (y up).
Vec2 joystickAxes(Vec2 delta, float radius, float deadZone);
// The axes for held direction keys: each axis -1, 0 or 1, diagonals cut to unit length.
Vec2 keyAxes(bool left, bool right, bool up, bool down);

class UiJoystick final : public Cloneable<UiJoystick, Component> {
public:
    float radius = 150;    // canvas units from the base's centre to full deflection
    float deadZone = 0.1f; // fraction of the radius
    bool floating = true;
    bool hideWhenIdle = true; // floating: the base shows only while a thumb holds it
    Ref<Object> base;         // carries a UiRect; shown where the thumb lands
    Ref<Object> knob;         // carries a UiRect; moved by the push (usually a child of the base)

    float horizontal() const { return axes_.x; }
    float vertical() const { return axes_.y; }
    Vec2 axes() const { return axes_; }
    bool held() const { return pointer_.has_value(); }

    // Pointer handling in canvas units, driven by the UI system.
    void pointerDown(int pointer, Vec2 canvasPoint);
    void pointerMove(int pointer, Vec2 canvasPoint);
    void pointerUp(int pointer);
    // The direction keys' axes; used while no pointer holds the joystick.
    void setKeyAxes(Vec2 axes);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void release();
    void showKnob(Vec2 push);
    void showBase(bool visible);

    std::optional<int> pointer_;
    Vec2 origin_{0, 0};
    Vec2 axes_{0, 0};
    Vec2 keys_{0, 0};
    Vec2 baseRest_{0, 0};
    Vec2 knobRest_{0, 0};
    bool restKnown_ = false;
};

} // namespace eng
