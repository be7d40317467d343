#pragma once
// The sun and the sky: one directional light with a soft shadow map, and ambient light that
// blends from a sky colour above to a ground colour below.

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace eng {

struct DirectionalLight {
    Vec3 direction = glm::normalize(Vec3(0.3f, -1.0f, 0.5f)); // the way the light travels
    Color color{1, 1, 1, 1};
    float intensity = 0.5f;
    bool shadows = true;
    float shadowStrength = 0.65f; // 0: shadows invisible, 1: only ambient in the shade
    float shadowDistance = 60;    // metres from the camera that get shadows
    float shadowFloor = 0;        // height of the ground: the view below it needs no shadows
    int shadowMapSize = 2048;
};

struct AmbientLight {
    Color sky{0.62f, 0.64f, 0.68f, 1};
    Color ground{0.48f, 0.46f, 0.45f, 1};
};

} // namespace eng
