/*
 * Turns a held pointer or direction keys into one pair of axes and moves the base and knob to
 * match. A press fixes the origin, moves measure from it, and release puts the parts back and
 * falls back to the key axes. The pointer has priority: key input is stored while it holds, but
 * takes effect only afterwards.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/object.h"
#include "engine/ui/canvas.h"

namespace eng {

Vec2 joystickAxes(Vec2 delta, float radius, float deadZone) {
    // Written as a negated comparison so that a NaN radius is rejected too.
    if (!(radius > 0) || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return {0, 0};
    // The 0.99 cap keeps the divisor 1 - dz below from reaching zero.
    float dz = std::isnan(deadZone) ? 0 : std::clamp(deadZone, 0.0f, 0.99f);
    float m = glm::length(delta) / radius;
    if (m <= dz) return {0, 0};
    Vec2 dir = delta / (m * radius);
    // With radius 150 and dead zone 0.1, a delta of (82.5, 0) gives m = 0.55 and an output of 0.45
    // / 0.9 = 0.5.
    return dir * std::min(1.0f, (m - dz) / (1 - dz));
}

Vec2 keyAxes(bool left, bool right, bool up, bool down) {
    Vec2 a{(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f)};
    float len = glm::length(a);
    return len > 1 ? a / len : a;
}

namespace {

UiRect* rectOf(const Ref<Object>& o) {
    return o ? o->getComponent<UiRect>() : nullptr;
}

} // namespace

void UiJoystick::awake() {
    for (const Ref<Object>* part : {&base, &knob})
        if (*part && !(*part)->getComponent<UiRect>())
            log::warning("joystick '" + object().name() + "': '" + (*part)->name() +
                         "' has no UiRect, so it cannot be moved");
    // Rest offsets are read once, so a later awake cannot take a moved base for its resting place.
    if (restKnown_) return;
    if (UiRect* b = rectOf(base)) baseRest_ = b->offset;
    if (UiRect* k = rectOf(knob)) knobRest_ = k->offset;
    restKnown_ = true;
}

void UiJoystick::onEnable() {
    release();
}

void UiJoystick::onDisable() {
    release();
    keys_ = {0, 0};
    // release() has just copied the old keys_ into axes_, so both need clearing after it.
    axes_ = {0, 0};
}

void UiJoystick::pointerDown(int pointer, Vec2 canvasPoint) {
    if (pointer_ || !isActiveAndEnabled()) return;
    pointer_ = pointer;
    if (floating) {
        origin_ = canvasPoint;
        if (UiRect* b = rectOf(base)) b->placePivotAt(canvasPoint);
    } else if (UiRect* b = rectOf(base); b && b->laidOut()) {
        origin_ = b->pivotPoint();
    } else {
        origin_ = canvasPoint;
    }
    showBase(true);
    // Needs origin_ set; a floating stick starts with a zero delta.
    pointerMove(pointer, canvasPoint);
}

void UiJoystick::pointerMove(int pointer, Vec2 canvasPoint) {
    if (pointer_ != pointer) return;
    Vec2 delta = canvasPoint - origin_;
    axes_ = joystickAxes(delta, radius, deadZone);
    float len = glm::length(delta);
    // The knob stops at the rim: with radius 150, a delta of (300, 0) shows as (150, 0).
    showKnob(len > radius && len > 0 ? delta * (radius / len) : delta);
}

void UiJoystick::pointerUp(int pointer) {
    if (pointer_ != pointer) return;
    release();
}

void UiJoystick::setKeyAxes(Vec2 axes) {
    keys_ = axes;
    if (pointer_) return;
    axes_ = keys_;
    showKnob(keys_ * radius);
}

void UiJoystick::release() {
    pointer_.reset();
    axes_ = keys_;
    if (UiRect* b = rectOf(base)) b->offset = baseRest_;
    showKnob({0, 0});
    showBase(!(floating && hideWhenIdle));
}

void UiJoystick::showKnob(Vec2 push) {
    if (UiRect* k = rectOf(knob)) k->offset = knobRest_ + push;
}

void UiJoystick::showBase(bool visible) {
    // The base may be this very object (a fixed joystick drawn by its own zone); never hide that.
    if (base && &*base != &object()) base->setActive(visible);
}

} // namespace eng
