/*
 * Pins down the conventions of the rotation, angle and colour helpers: the order of Euler turns,
 * degrees wrapped into [0, 360), and the tolerance of approximate equality. Rotations are mostly
 * compared by what they do to vectors or by the angle between them, because different Euler
 * triples or quaternion signs can mean the same rotation. Colours go through bytes, floats and hex
 * text.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "tests/engine/expect_vec.h"

using namespace eng;
using test::expectVec;

TEST(Euler, ComposesZThenXThenY) {
    // q = qy * qx * qz: the z turn acts first, then x, then y.
    Vec3 e(30, 40, 50);
    Quat q = fromEuler(e);
    Quat manual = angleAxis(40, kUp) * angleAxis(30, kRight) * angleAxis(50, kForward);
    expectVec(q * kRight, manual * kRight, 1e-5f);
    expectVec(q * kForward, manual * kForward, 1e-5f);
    // A different order gives a different rotation, so the order above is really checked.
    Quat other = angleAxis(50, kForward) * angleAxis(30, kRight) * angleAxis(40, kUp);
    // Turns about different axes don't commute, so the reversed product must move kRight
    // elsewhere.
    EXPECT_FALSE(approxEqual(q * kRight, other * kRight));
}

TEST(Euler, RoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},      {{45, 180, 0}, {45, 180, 0}}, {{0, 0, 359}, {0, 0, 359}},
        {{80, 270, 15}, {80, 270, 15}}, {{0, 720, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 back = toEuler(fromEuler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compare as rotations too: wrapped angles near 0/360 are the same rotation.
        EXPECT_LT(angleBetween(fromEuler(back), fromEuler(c.in)), 0.01f);
        // Wraps the difference into [-180, 180) so that angles either side of 0 count as close:
        // 359.999 against 0 gives 899.999, then 179.999 after fmod, then -0.001.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::fmod(back[i] - c.out[i] + 540.0f, 360.0f) - 180.0f, 0, 1e-2f);
    }
}

TEST(Euler, GimbalLockStillRoundTripsAsRotation) {
    // With x at 90 the y and z turns share one axis, so many y and z pairs give the same rotation.
    // The angles need not come back as 30 and 20; only the rotation is compared.
    Vec3 e(90, 30, 20);
    Quat q = fromEuler(e);
    EXPECT_LT(angleBetween(fromEuler(toEuler(q)), q), 0.05f);
}

TEST(LookRotation, PointsForwardWithWorldUp) {
    Quat q = lookRotation({1, 0, 0});
    expectVec(q * kForward, {1, 0, 0}, 1e-3f);
    expectVec(q * kUp, {0, 1, 0}, 1e-3f);
    expectVec(toEuler(q), {0, 90, 0}, 1e-3f);
    // Straight up and zero are safe.
    EXPECT_NEAR(glm::length(lookRotation(kUp) * kForward - kUp), 0, 1e-4f);
    // A zero vector has no direction; the result must face kForward rather than hold NaN.
    EXPECT_TRUE(approxEqual(lookRotation(Vec3(0)) * kForward, kForward));
}

TEST(Nlerp, TakesTheShortWayAndStaysUnit) {
    // A quaternion and its negative are the same rotation. 10 and 350 degrees lie 20 apart through
    // 0, so halfway is 0; the long way round would give 180.
    Quat a = fromEuler({0, 10, 0}), b = -fromEuler({0, 350, 0});
    Quat mid = nlerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    expectVec(toEuler(mid), {0, 0, 0}, 1e-2f);
}

TEST(Approx, VectorsAndColoursUseSquaredDistance) {
    EXPECT_TRUE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    // The limit falls between the two offsets: 0.000005 still counts as equal, 0.0001 does not.
    EXPECT_FALSE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.0001f)));
    EXPECT_TRUE(approxEqual(Color{1, 0, 0, 1}, toColor(Color32{255, 0, 0, 255})));
    EXPECT_FALSE(approxEqual(Color{1, 0, 0, 1}, toColor(Color32{254, 0, 0, 255})));
}

TEST(Colour, ChannelsRoundTripAndHexParses) {
    for (int v : {0, 1, 127, 128, 254, 255}) {
        auto c = static_cast<std::uint8_t>(v);
        Color32 back = toColor32(toColor(Color32{c, c, c, c}));
        EXPECT_EQ(back.r, c);
        EXPECT_EQ(back.a, c);
    }
    auto c = parseHexColor("#ff8000");
    ASSERT_TRUE(c);
    EXPECT_TRUE(approxEqual(*c, toColor(Color32{255, 128, 0, 255})));
    EXPECT_TRUE(parseHexColor("#ff800080"));
    // In turn: empty, no hash, four digits, a letter that is not hex, seven digits.
    for (const char* bad : {"", "ff8000", "#ff80", "#gg8000", "#ff8000a"})
        EXPECT_FALSE(parseHexColor(bad)) << bad;
}

TEST(Angles, DeltaAndWrap) {
    // The signed short way from the first angle to the second: 350 to 10 is +20 across 0, not
    // -340.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(wrapAngle(-90), 270);
    EXPECT_FLOAT_EQ(wrapAngle(360), 0);
}
