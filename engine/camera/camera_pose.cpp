/*
 * Mixes two poses; `t` is not clamped, so values outside 0 to 1 extrapolate.
 */
#include "engine/camera/camera_pose.h"

namespace eng {

CameraPose blend(const CameraPose& a, const CameraPose& b, float t) {
    return {lerp(a.position, b.position, t), slerp(a.rotation, b.rotation, t),
            lerp(a.fieldOfView, b.fieldOfView, t)};
}

} // namespace eng
