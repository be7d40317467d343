#pragma once
// What a camera shows: where it stands, where it looks and how wide.

#include "engine/core/math.h"

namespace eng {

struct CameraPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60; // vertical, degrees
};

// Position and field of view blend linearly, rotation along the shortest arc.
CameraPose blend(const CameraPose& a, const CameraPose& b, float t);

} // namespace eng
