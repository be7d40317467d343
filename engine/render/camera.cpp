/*
 * Builds the camera's matrices and converts between world points and screen pixels.
 * worldToScreen() applies the combined matrix and screenPointToRay() its inverse, so both must use
 * the same size and the same y flip.
 */
#include "engine/render/camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

Mat4 CameraView::view() const {
    // Inverse of the camera's rigid placement; the camera's own frame already looks down +z.
    Mat4 r = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    return r * glm::translate(Mat4(1), -position);
}

Mat4 CameraView::projection(float aspect) const {
    if (aspect <= 0) aspect = 1;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDegToRad, aspect, nearPlane, farPlane);
}

std::optional<Vec3> worldToScreen(const CameraView& camera, Vec2 size, Vec3 world) {
    Vec3 local = glm::conjugate(glm::normalize(camera.rotation)) * (world - camera.position);
    // Perspective divides by depth, so points at or behind the eye have no usable position.
    if (!camera.orthographic && local.z <= 1e-6f) return std::nullopt;
    Vec4 clip = camera.viewProjection(size.x / size.y) * Vec4(world, 1);
    Vec2 ndc = Vec2(clip) / clip.w;
    // NDC y points up and pixels go down, hence the flip: NDC (0, 0) in 540 x 960 is (270, 480).
    return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, local.z);
}

Ray screenPointToRay(const CameraView& camera, Vec2 size, Vec2 screen) {
    Vec2 ndc{screen.x / size.x * 2 - 1, 1 - screen.y / size.y * 2};
    Mat4 inv = glm::inverse(camera.viewProjection(size.x / size.y));
    // Unprojects the pixel at the near and far planes, so the ray starts on the near plane in
    // either projection.
    Vec4 a = inv * Vec4(ndc, -1, 1);
    Vec4 b = inv * Vec4(ndc, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    return {pa, glm::normalize(pb - pa)};
}

} // namespace eng
