// Our own sines, arc tangents and exponentials: as close to the C library's as one or two units
// in the last place over the ranges the game meets, and with its answers at the edges (signed
// zeros, infinities, NaN, the ends of [-1, 1]). That they give the same bits in the browser
// build is what the pinned replay's comparison of the two builds checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/det_math.h"

namespace dm = eng::dmath;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Within `ulps` units in the last place of the reference (absolutely, near zero).
void expectClose(double got, double want, double ulps, const char* what, double at) {
    const double unit = std::max(std::fabs(want), 1e-300) * std::numeric_limits<double>::epsilon();
    EXPECT_LE(std::fabs(got - want), ulps * std::max(unit, 1e-17))
        << what << "(" << at << "): " << got << " against " << want;
}
void expectCloseF(float got, float want, const char* what, float at) {
    const float unit = std::max(std::fabs(want), 1e-30f) * std::numeric_limits<float>::epsilon();
    EXPECT_LE(std::fabs(got - want), std::max(unit, 1e-9f))
        << what << "(" << at << "): " << got << " against " << want;
}

} // namespace

TEST(DetMath, SinAndCosFollowTheLibraryOverTheAnglesTheGameUses) {
    for (double x = -40; x <= 40; x += 0.0173) {
        expectClose(dm::sin(x), std::sin(x), 2, "sin", x);
        expectClose(dm::cos(x), std::cos(x), 2, "cos", x);
        const float f = static_cast<float>(x);
        expectCloseF(dm::sin(f), std::sin(f), "sinf", f);
        expectCloseF(dm::cos(f), std::cos(f), "cosf", f);
    }
    // The camera's sway runs its phase up for as long as the game runs: a million radians is
    // days of play, and still close.
    for (double x : {1e3, 12345.678, 1e5, 3e5, 5.2e5, 1e6}) {
        EXPECT_NEAR(dm::sin(x), std::sin(x), 1e-9) << x;
        EXPECT_NEAR(dm::cos(x), std::cos(x), 1e-9) << x;
    }
    // Exact where it must be, and NaN for what has no sine.
    EXPECT_EQ(dm::sin(0.0), 0.0);
    EXPECT_TRUE(std::signbit(dm::sin(-0.0)));
    EXPECT_EQ(dm::cos(0.0), 1.0);
    for (double bad : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(dm::sin(bad)));
        EXPECT_TRUE(std::isnan(dm::cos(bad)));
    }
}

TEST(DetMath, Atan2FollowsTheLibraryInEveryQuadrantAndAtItsEdges) {
    for (double a = -3.1; a <= 3.1; a += 0.0091)
        for (double r : {1e-3, 0.7, 1.0, 250.0}) {
            const double y = r * std::sin(a), x = r * std::cos(a);
            expectClose(dm::atan2(y, x), std::atan2(y, x), 2, "atan2", a);
            expectCloseF(dm::atan2(static_cast<float>(y), static_cast<float>(x)),
                         std::atan2(static_cast<float>(y), static_cast<float>(x)), "atan2f",
                         static_cast<float>(a));
        }
    struct Case {
        double y, x;
    } edges[] = {
        {0.0, 1.0},    {-0.0, 1.0},   {0.0, -1.0},    {-0.0, -1.0},    {0.0, 0.0},      {-0.0, 0.0},
        {0.0, -0.0},   {-0.0, -0.0},  {1.0, 0.0},     {-1.0, 0.0},     {1.0, -0.0},     {kInf, 1.0},
        {-kInf, 1.0},  {1.0, kInf},   {1.0, -kInf},   {-1.0, kInf},    {-1.0, -kInf},   {kInf, kInf},
        {kInf, -kInf}, {-kInf, kInf}, {-kInf, -kInf}, {1e-300, 1e300}, {1e300, 1e-300}, {-1e-300, -1e300},
    };
    for (const Case& c : edges) {
        const double got = dm::atan2(c.y, c.x), want = std::atan2(c.y, c.x);
        EXPECT_EQ(got, want) << "atan2(" << c.y << ", " << c.x << ")";
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    EXPECT_TRUE(std::isnan(dm::atan2(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(dm::atan2(1.0, kNaN)));
}

TEST(DetMath, AsinAndAcosCoverMinusOneToOneAndRefuseTheRest) {
    for (double x = -1; x <= 1; x += 0.00731) {
        expectClose(dm::asin(x), std::asin(x), 2, "asin", x);
        expectClose(dm::acos(x), std::acos(x), 2, "acos", x);
    }
    EXPECT_EQ(dm::asin(1.0), std::asin(1.0));
    EXPECT_EQ(dm::asin(-1.0), std::asin(-1.0));
    EXPECT_EQ(dm::acos(1.0), 0.0);
    EXPECT_EQ(dm::acos(-1.0), std::acos(-1.0));
    EXPECT_EQ(dm::acos(1.0f), 0.0f);
    for (double bad : {1.0000001, -1.5, kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(dm::asin(bad))) << bad;
        EXPECT_TRUE(std::isnan(dm::acos(bad))) << bad;
    }
}

TEST(DetMath, ExpAndExp2FollowTheLibraryAndSaturate) {
    for (double x = -700; x <= 700; x += 0.917)
        expectClose(dm::exp(x), std::exp(x), 2, "exp", x);
    for (double x = -5; x <= 5; x += 0.0037) {
        expectClose(dm::exp(x), std::exp(x), 2, "exp", x);
        expectClose(dm::exp2(x), std::exp2(x), 2, "exp2", x);
        expectCloseF(dm::exp(static_cast<float>(x)), std::exp(static_cast<float>(x)), "expf",
                     static_cast<float>(x));
    }
    EXPECT_EQ(dm::exp(0.0), 1.0);
    EXPECT_EQ(dm::exp2(10.0), 1024.0);
    EXPECT_EQ(dm::exp2(-3.0f), 0.125f);
    EXPECT_EQ(dm::exp(710.0), kInf);
    EXPECT_EQ(dm::exp(kInf), kInf);
    EXPECT_EQ(dm::exp(-kInf), 0.0);
    EXPECT_EQ(dm::exp2(-2000.0), 0.0);
    EXPECT_EQ(dm::exp(100.0f), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(dm::exp(kNaN)));
}

TEST(DetMath, HypotNeitherOverflowsNorUnderflowsItsSquares) {
    EXPECT_EQ(dm::hypot(3.0f, 4.0f), 5.0f);
    EXPECT_EQ(dm::hypot(-3.0f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(dm::hypot(1e-30f, 1e-30f), 1.41421356e-30f);
    EXPECT_FLOAT_EQ(dm::hypot(2e38f, 1e38f), std::hypot(2e38f, 1e38f));
    EXPECT_EQ(dm::hypot(3e38f, 3e38f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(dm::hypot(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()),
              std::numeric_limits<float>::infinity());
    for (float x = -10; x <= 10; x += 0.37f)
        expectCloseF(dm::hypot(x, 2.5f), std::hypot(x, 2.5f), "hypot", x);
}
