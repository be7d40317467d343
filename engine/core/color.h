#pragma once
// Colours are stored as four 8-bit channels and turned into floats in [0, 1] for
// blending, tweens and comparisons.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

Color toColor(Color32 c);
Color32 toColor32(Color c);
Color lerp(Color a, Color b, float t);
// The channels as r, g, b, a in x, y, z, w, for code that blends colours with vector math.
inline Vec4 toVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}
inline Color toColor(Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}
// Squared distance of the four float channels below 1e-10.
bool approxEqual(Color a, Color b);
// "#rrggbb" or "#rrggbbaa"; nullopt for anything else.
std::optional<Color> parseHexColor(const std::string& text);

} // namespace eng
