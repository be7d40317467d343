#pragma once
// Starting, querying and killing tweens from game code.
//
//   tween::move(car, target, 0.5f).ease(Ease::OutBack).onComplete([this] { landed(); });
//   tween::localJump(item, Vec3(0), 1, 1, 0.5f);
//   tween::punchScale(label, Vec3(0.2f), 0.2f, 10, 1);
//   tween::fill(fillerImage, 1, 2.0f).ease(Ease::Linear);
//   if (!tween::isTweening(label)) ...;   tween::kill(priceBox);
//   tween::setDefaultUpdate(engine(), UpdateMode::Physics);
//
// Transform tweens take an object (or its transform) and count as tweens of that object;
// colour and fill tweens take the component and count as tweens of the component. Every
// call finds the engine's Tweens service through its target. Durations are seconds of
// game time; the default easing is OutQuad. See engine/tween/tweens.h for the rules.

#include <concepts>

#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/tween/tweens.h"

namespace eng::tween {

inline Tweens& of(const Object& o) {
    return o.engine().service<Tweens>();
}
inline Tweens& of(const Component& c) {
    return c.engine().service<Tweens>();
}

inline Tween move(Object& o, Vec3 to, float duration) {
    return of(o).move(o, to, duration);
}
inline Tween localMove(Object& o, Vec3 to, float duration) {
    return of(o).localMove(o, to, duration);
}
inline Tween moveY(Object& o, float y, float duration) {
    return of(o).moveY(o, y, duration);
}
inline Tween rotate(Object& o, Vec3 eulerDegrees, float duration) {
    return of(o).rotate(o, eulerDegrees, duration);
}
inline Tween rotate(Object& o, Quat to, float duration) {
    return of(o).rotate(o, to, duration);
}
inline Tween localRotate(Object& o, Vec3 eulerDegrees, float duration) {
    return of(o).localRotate(o, eulerDegrees, duration);
}
inline Tween localRotate(Object& o, Quat to, float duration) {
    return of(o).localRotate(o, to, duration);
}
inline Tween scale(Object& o, Vec3 to, float duration) {
    return of(o).scale(o, to, duration);
}
inline Tween scale(Object& o, float to, float duration) {
    return of(o).scale(o, Vec3(to), duration);
}
inline Tween jump(Object& o, Vec3 to, float power, int jumps, float duration) {
    return of(o).jump(o, to, power, jumps, duration);
}
inline Tween localJump(Object& o, Vec3 to, float power, int jumps, float duration) {
    return of(o).localJump(o, to, power, jumps, duration);
}
inline Tween punchScale(Object& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1) {
    return of(o).punchScale(o, punch, duration, vibrato, elasticity);
}
inline Tween shakeScale(Object& o, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true) {
    return of(o).shakeScale(o, duration, strength, vibrato, randomness, fadeOut);
}

// The same on a transform, for code that holds one.
inline Tween move(Transform& t, Vec3 to, float duration) {
    return move(t.object(), to, duration);
}
inline Tween localMove(Transform& t, Vec3 to, float duration) {
    return localMove(t.object(), to, duration);
}
inline Tween moveY(Transform& t, float y, float duration) {
    return moveY(t.object(), y, duration);
}
inline Tween rotate(Transform& t, Vec3 eulerDegrees, float duration) {
    return rotate(t.object(), eulerDegrees, duration);
}
inline Tween rotate(Transform& t, Quat to, float duration) {
    return rotate(t.object(), to, duration);
}
inline Tween localRotate(Transform& t, Vec3 eulerDegrees, float duration) {
    return localRotate(t.object(), eulerDegrees, duration);
}
inline Tween localRotate(Transform& t, Quat to, float duration) {
    return localRotate(t.object(), to, duration);
}
inline Tween scale(Transform& t, Vec3 to, float duration) {
    return scale(t.object(), to, duration);
}
inline Tween scale(Transform& t, float to, float duration) {
    return scale(t.object(), to, duration);
}
inline Tween jump(Transform& t, Vec3 to, float power, int jumps, float duration) {
    return jump(t.object(), to, power, jumps, duration);
}
inline Tween localJump(Transform& t, Vec3 to, float power, int jumps, float duration) {
    return localJump(t.object(), to, power, jumps, duration);
}
inline Tween punchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1) {
    return punchScale(t.object(), punch, duration, vibrato, elasticity);
}
inline Tween shakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true) {
    return shakeScale(t.object(), duration, strength, vibrato, randomness, fadeOut);
}

template <class C>
requires std::derived_from<C, Component> && std::derived_from<C, ColorTweenable>
    Tween color(C& target, Color to, float duration) {
    return of(target).color(target, target, to, duration);
}

template <class C>
requires std::derived_from<C, Component> && std::derived_from<C, FillTweenable>
    Tween fill(C& target, float to, float duration) {
    return of(target).fill(target, target, to, duration);
}

// A float reached through a getter and a setter, tied to an owner's lifetime.
inline Tween to(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    return of(owner).to(&owner, std::move(get), std::move(set), to, duration);
}
inline Tween to(Component& owner, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    return of(owner).to(&owner, std::move(get), std::move(set), to, duration);
}

// Counts tweens still waiting on their delay.
inline bool isTweening(const Object& o) {
    const Tweens* t = o.engine().findService<Tweens>();
    return t && t->isTweening(o);
}
inline bool isTweening(const Transform& t) {
    return isTweening(t.object());
}
inline bool isTweening(const Component& c) {
    const Tweens* t = c.engine().findService<Tweens>();
    return t && t->isTweening(c);
}

// Kills the target's tweens; with `complete` each jumps to its end and runs its callback.
inline int kill(Object& o, bool complete = false) {
    Tweens* t = o.engine().findService<Tweens>();
    return t ? t->kill(o, complete) : 0;
}
inline int kill(Transform& t, bool complete = false) {
    return kill(t.object(), complete);
}
inline int kill(Component& c, bool complete = false) {
    Tweens* t = c.engine().findService<Tweens>();
    return t ? t->kill(c, complete) : 0;
}

// Tweens started from now on advance in this mode; running ones keep theirs.
inline void setDefaultUpdate(Engine& engine, UpdateMode mode) {
    engine.service<Tweens>().setDefaultUpdate(mode);
}

} // namespace eng::tween
