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
// Transform tweens take an object or its transform and count as tweens of that object;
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

// The object a transform tween acts on, handed over as the object or as its transform.
struct Subject {
    Object& object;
    Subject(Object& o) : object(o) {}
    Subject(Transform& t) : object(t.object()) {}
};

inline Tween move(Subject s, Vec3 to, float duration) {
    return of(s.object).move(s.object, to, duration);
}
inline Tween localMove(Subject s, Vec3 to, float duration) {
    return of(s.object).localMove(s.object, to, duration);
}
inline Tween moveY(Subject s, float y, float duration) {
    return of(s.object).moveY(s.object, y, duration);
}
inline Tween rotate(Subject s, Vec3 eulerDegrees, float duration) {
    return of(s.object).rotate(s.object, eulerDegrees, duration);
}
inline Tween rotate(Subject s, Quat to, float duration) {
    return of(s.object).rotate(s.object, to, duration);
}
inline Tween localRotate(Subject s, Vec3 eulerDegrees, float duration) {
    return of(s.object).localRotate(s.object, eulerDegrees, duration);
}
inline Tween localRotate(Subject s, Quat to, float duration) {
    return of(s.object).localRotate(s.object, to, duration);
}
inline Tween scale(Subject s, Vec3 to, float duration) {
    return of(s.object).scale(s.object, to, duration);
}
inline Tween scale(Subject s, float to, float duration) {
    return of(s.object).scale(s.object, Vec3(to), duration);
}
inline Tween jump(Subject s, Vec3 to, float power, int jumps, float duration) {
    return of(s.object).jump(s.object, to, power, jumps, duration);
}
inline Tween localJump(Subject s, Vec3 to, float power, int jumps, float duration) {
    return of(s.object).localJump(s.object, to, power, jumps, duration);
}
inline Tween punchScale(Subject s, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1) {
    return of(s.object).punchScale(s.object, punch, duration, vibrato, elasticity);
}
inline Tween shakeScale(Subject s, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true) {
    return of(s.object).shakeScale(s.object, duration, strength, vibrato, randomness, fadeOut);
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
inline int kill(Subject s, bool complete = false) {
    Tweens* t = s.object.engine().findService<Tweens>();
    return t ? t->kill(s.object, complete) : 0;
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
