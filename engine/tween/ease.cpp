/*
 * Works out easing curves from a handful of stateless formulas. evaluate() clamps the time and
 * settles the end point first, then picks a formula. Most families are written as an "in" curve,
 * which out() mirrors and inOut() joins from two half-size copies; bounce and elastic start from
 * their "out" form instead.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;            // about 10% overshoot for OutBack
constexpr float kBackInOut = kBack * 1.525f; // the same overshoot split over both halves

float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A sine that dies away around 1. The ends are returned as they are because the formula only comes
// near them: at t = 1 it would give about 1.0005.
float outElastic(float t) {
    if (t <= 0 || t >= 1) return t;
    return dmath::exp2(-10 * t) * dmath::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

// The second half is the first turned upside down and back to front: inQuad at t = 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float inOut(float (*in)(float), float t) {
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float inQuad(float t) {
    return t * t;
}
float inCubic(float t) {
    return t * t * t;
}
float inQuart(float t) {
    return t * t * t * t;
}
float inSine(float t) {
    return 1 - dmath::cos(t * kPi / 2);
}
// The power alone would start at 2^-10, about 0.001, hence the separate zero.
float inExpo(float t) {
    return t <= 0 ? 0 : dmath::exp2(10 * t - 10);
}
float inBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
// Needs the larger constant because inOut() halves the curve, overshoot included.
float inBackInOut(float t) {
    return (kBackInOut + 1) * t * t * t - kBackInOut * t * t;
}
float inElastic(float t) {
    return 1 - outElastic(1 - t);
}
float inBounce(float t) {
    return 1 - outBounce(1 - t);
}
float out(float (*in)(float), float t) {
    return 1 - in(1 - t);
}

} // namespace

float evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t >= 1) return 1; // every curve lands exactly, whatever rounding says
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return inSine(t);
    case Ease::OutSine:
        return dmath::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(dmath::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return inQuad(t);
    case Ease::OutQuad:
        return out(inQuad, t);
    case Ease::InOutQuad:
        return inOut(inQuad, t);
    case Ease::InCubic:
        return inCubic(t);
    case Ease::OutCubic:
        return out(inCubic, t);
    case Ease::InOutCubic:
        return inOut(inCubic, t);
    case Ease::InQuart:
        return inQuart(t);
    case Ease::OutQuart:
        return out(inQuart, t);
    case Ease::InOutQuart:
        return inOut(inQuart, t);
    case Ease::InExpo:
        return inExpo(t);
    case Ease::OutExpo:
        return out(inExpo, t);
    case Ease::InOutExpo:
        return t <= 0 ? 0 : inOut(inExpo, t);
    case Ease::InBack:
        return inBack(t);
    case Ease::OutBack:
        return out(inBack, t);
    case Ease::InOutBack:
        return inOut(inBackInOut, t);
    case Ease::InElastic:
        return inElastic(t);
    case Ease::OutElastic:
        return outElastic(t);
    case Ease::InOutElastic:
        return inOut(inElastic, t);
    case Ease::InBounce:
        return inBounce(t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        return inOut(inBounce, t);
    }
    return t;
}

} // namespace eng
