/*
 * Holds the portable float formatter to std::to_chars, whose plain form is the shortest text that
 * reads back as the same float. Hand-picked edge values come first, then a fixed walk over bit
 * patterns; the native formatter gets two spot checks.
 */
#include "engine/core/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

std::string viaToChars(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the length comes from end.
    return std::string(buf, end);
}

TEST(FloatTextTest, PortableTextMatchesToCharsOnTheHardCases) {
    // 16777217 is 2^24 + 1, which a float can't hold: it rounds to 16777216.
    const float cases[] = {0.0f,    -0.0f,   1.0f,         5.0f,        0.5f,          100.0f,
                           1e7f,    1.5e7f,  123456789.0f, 1e20f,       3.4028235e38f, 1e-5f,
                           0.0001f, 0.1f,    0.3f,         1.0f / 3.0f, 2.5e-3f,       1.17549435e-38f,
                           1e-45f,  -42.25f, 16777216.0f,  16777217.0f, 1e16f,         9.999999e-5f};
    for (float v : cases)
        EXPECT_EQ(eng::shortestFloatTextPortable(v), viaToChars(v)) << viaToChars(v);
}

TEST(FloatTextTest, PortableTextMatchesToCharsOnRandomBitPatterns) {
    std::uint32_t state = 12345;
    for (int i = 0; i < 50000; ++i) {
        state = state * 1664525u + 1013904223u;
        float v;
        std::memcpy(&v, &state, sizeof v);
        // Infinities and NaN are skipped; subnormals and both signs stay in.
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(eng::shortestFloatTextPortable(v), viaToChars(v)) << "bits " << state;
    }
}

TEST(FloatTextTest, NativeTextIsToChars) {
    EXPECT_EQ(eng::shortestFloatText(0.25f), "0.25");
    EXPECT_EQ(eng::shortestFloatText(100.0f), "100");
}

} // namespace
