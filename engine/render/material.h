#pragma once
// The one material the game's toy look needs: a flat base colour lit by the sun and the sky,
// with an optional glow. Alpha below 1 draws the surface see-through, sorted back to front.

#include "engine/core/color.h"

namespace eng {

struct Material {
    Color baseColor{1, 1, 1, 1};
    Color emissive{0, 0, 0, 1}; // added after lighting; alpha unused
    bool unlit = false;         // base colour exactly as given: no light, no shadow
    bool receiveShadows = true;

    bool transparent() const { return baseColor.a < 0.999f; }
};

inline Material colorMaterial(Color c) {
    return Material{c};
}
inline Material unlitMaterial(Color c) {
    return Material{c, {0, 0, 0, 1}, true};
}

} // namespace eng
