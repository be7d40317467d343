#pragma once
// Vectors and rotations on glm, with the game's conventions: Euler angles in degrees,
// composed z first, then x, then y, and read back in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kLeft{-1, 0, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kZero3{0, 0, 0};
inline constexpr Vec3 kOne3{1, 1, 1};
inline const Quat kIdentity{1, 0, 0, 0};

// Squared distance below 1e-10.
bool approxEqual(Vec3 a, Vec3 b);
bool approxEqual(Vec2 a, Vec2 b);
// No component is NaN or infinite.
bool isFinite(Vec3 v);
bool isFinite(Quat q);

Quat fromEuler(Vec3 degrees);
Vec3 toEuler(Quat q);
// Rotation whose forward is `forward` and whose up leans towards `up`; identity for a zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
// Normalised linear blend, taking the short way round.
Quat nlerp(Quat a, Quat b, float t);
Quat slerp(Quat a, Quat b, float t);
// Angle between two rotations in degrees.
float angleBetween(Quat a, Quat b);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
Quat angleAxis(float degrees, Vec3 axis);

Vec3 lerp(Vec3 a, Vec3 b, float t);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Length-safe normalisation: a zero vector stays zero.
Vec3 normalizeOrZero(Vec3 v);
float lerp(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float clamp01(float v);
float moveTowards(float current, float target, float maxDelta);
// The shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float from, float to);
// Angle in [0, 360).
float wrapAngle(float degrees);

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

} // namespace eng
