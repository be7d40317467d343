/*
 * Builds, blends and reads back rotations, and adds small helpers for vectors, angles and
 * interpolation. fromEuler and angleAxis share one axis-and-angle helper, and toEuler undoes
 * fromEuler, so the two must agree on the order of the axes. rotateTowards measures the arc with
 * angleBetween and covers part of it with slerp, which hands very short arcs to nlerp. Public
 * angles are in degrees and become radians only for the dmath calls.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/det_math.h"

namespace eng {

namespace {

// The rotation of `radians` about the unit vector `axis`, with sines of our own (see det_math.h).
Quat rotationAbout(float radians, Vec3 axis) {
    // A unit quaternion holds the cosine and sine of half the angle: 90 degrees about kUp gives
    // about (0.7071, 0, 0.7071, 0), w first.
    const float half = radians * 0.5f;
    const float s = dmath::sin(half);
    return Quat(dmath::cos(half), axis.x * s, axis.y * s, axis.z * s);
}

} // namespace

bool approxEqual(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    // The limit is on the squared distance, so points closer than about 0.00001 count as equal.
    return glm::dot(d, d) < 1e-10f;
}

bool approxEqual(Vec2 a, Vec2 b) {
    Vec2 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(Quat q) {
    return std::isfinite(q.w) && isFinite(Vec3(q.x, q.y, q.z));
}

Quat fromEuler(Vec3 deg) {
    Quat qx = rotationAbout(deg.x * kDegToRad, kRight);
    Quat qy = rotationAbout(deg.y * kDegToRad, kUp);
    Quat qz = rotationAbout(deg.z * kDegToRad, kForward);
    return qy * qx * qz;
}

float wrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative remainder such as -1e-9 plus 360 rounds to 360 itself, which has to become
    // 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 toEuler(Quat q) {
    // Inverse of q = qy * qx * qz: read the rotation matrix R = Ry Rx Rz.
    q = glm::normalize(q);
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float r12 = m[2][1]; // row 1, col 2 = -sin(x)
    // Rounding can push the entry just past 1, where asin would give NaN.
    float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = dmath::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999999f) {
        y = dmath::atan2(m[2][0], m[2][2]); // r02, r22
        z = dmath::atan2(m[0][1], m[1][1]); // r10, r11
    } else {
        // Gimbal lock: put everything into y.
        z = 0;
        // With x at 90 or -90 degrees, y and z turn about the same line, so only their combined
        // angle can be read. With z taken as 0, these two entries are the sine and cosine of y.
        y = dmath::atan2(-m[0][2], m[0][0]);
    }
    return {wrapAngle(x * kRadToDeg), wrapAngle(y * kRadToDeg), wrapAngle(z * kRadToDeg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    Vec3 f = forward / len;
    // The order of the factors matters: kUp cross kForward is kRight, which keeps the basis
    // right-handed, as quat_cast needs.
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Looking straight along up: pick any right.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(Quat a, Quat b, float t) {
    // b and -b are the same rotation; the one on a's side gives the shorter arc.
    if (glm::dot(a, b) < 0) b = -b;
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    return glm::normalize(q);
}

Quat slerp(Quat a, Quat b, float t) {
    float d = glm::dot(a, b);
    if (d < 0) {
        b = -b;
        d = -d;
    }
    // So close that the arc's sine vanishes: the chord is as good.
    if (d > 1.0f - std::numeric_limits<float>::epsilon()) return nlerp(a, b, t);
    const float angle = dmath::acos(d);
    const float s = dmath::sin(angle);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. For rotations 90 degrees apart,
    // angle is 45 degrees, and halfway both weights are sin 22.5 / sin 45, about 0.541.
    const float wa = dmath::sin((1.0f - t) * angle) / s;
    const float wb = dmath::sin(t * angle) / s;
    return glm::normalize(
        Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb));
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as one rotation, and the minimum keeps rounding from
    // taking acos out of its range.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * dmath::acos(d) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = angleBetween(from, to);
    // Also keeps the division below away from zero. With 90 degrees to go and a limit of 30, t is
    // a third.
    if (angle < 1e-4f) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat angleAxis(float degrees, Vec3 axis) {
    return rotationAbout(degrees * kDegToRad, glm::normalize(axis));
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
float inverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0.
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // Returning the target itself makes the movement end exactly there, without overshoot.
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 normalizeOrZero(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-9f ? v / len : Vec3(0);
}

float deltaAngle(float from, float to) {
    // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, which becomes
    // -20.
    float d = wrapAngle(to - from);
    return d > 180.0f ? d - 360.0f : d;
}

} // namespace eng
