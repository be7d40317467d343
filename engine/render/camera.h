#pragma once
// What a camera sees: a perspective (or orthographic) view in the engine's frame, looking
// along its local +z, y up, x right. Screen coordinates are pixels from the top-left corner.

#include <optional>

#include "engine/core/math.h"

namespace eng {

struct CameraView {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 500;
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in metres

    Vec3 forward() const { return rotation * kForward; }
    Vec3 up() const { return rotation * kUp; }
    Vec3 right() const { return rotation * kRight; }

    Mat4 view() const;
    // OpenGL clip space (depth -1..1); aspect is width / height.
    Mat4 projection(float aspect) const;
    Mat4 viewProjection(float aspect) const { return projection(aspect) * view(); }
};

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

// Screen point (pixels, top-left origin) and depth along the camera's forward; nullopt for a
// point behind the camera.
std::optional<Vec3> worldToScreen(const CameraView& camera, Vec2 screenSize, Vec3 world);
Ray screenPointToRay(const CameraView& camera, Vec2 screenSize, Vec2 screen);

} // namespace eng
