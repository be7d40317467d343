/*
 * Converts colours between bytes and floats, blends and compares them, and parses hex text by way
 * of bytes.
 */
#include "engine/core/color.h"

#include <algorithm>
#include <cmath>

namespace eng {

Color toColor(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

static std::uint8_t channel(float v) {
    // Clamping first keeps the result within a byte; 0.5 gives 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color32 toColor32(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Color lerp(Color a, Color b, float t) {
    // t is not clamped, so values outside 0 to 1 extrapolate.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool approxEqual(Color a, Color b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

std::optional<Color> parseHexColor(const std::string& text) {
    // The length test comes first, so empty text never reaches the index.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Alpha starts opaque for the six-digit form.
    std::uint8_t v[4] = {0, 0, 0, 255};
    // For "#ff8000" the pairs at 1, 3 and 5 give 255, 128 and 0.
    for (size_t i = 1, k = 0; i + 1 < text.size(); i += 2, ++k) {
        int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return toColor(Color32{v[0], v[1], v[2], v[3]});
}

} // namespace eng
