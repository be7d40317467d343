#include "engine/core/det_math.h"

#include <cmath>
#include <limits>

// Every step here is one IEEE operation on doubles, written out in the order it is meant to be
// done: the file is compiled without contraction into fused multiply-adds (see the build), so
// no compiler may merge a product into a sum and round once where the other build rounds twice.

namespace eng::dmath {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53; // pi - kPi
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi / 2 in three parts, the first two of 33 bits, so that k times either is exact for the
// quadrant counts k below 2^20 that the reduction meets.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// Beyond this the three parts no longer reduce exactly; such angles are first brought into
// one turn of the double nearest 2 pi (fmod is exact), which keeps them the same in every build.
constexpr double kLargeAngle = 0x1p19;

constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Hi = 0x1.62e42ffp-1; // 29 bits: k * kLn2Hi is exact for every k exp meets
constexpr double kLn2Lo = -0x1.718432a1b0e26p-35;
constexpr double kLog2e = 0x1.71547652b82fep+0;
constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Rounds to the nearest whole number, halves away from zero: floor is exact in IEEE.
double roundWhole(double v) {
    return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
}

// sin and cos of r in [-pi/4, pi/4] by their Taylor series, whose first left-out terms are
// below 1e-19 there.
double sinKernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double cosKernel(double r) {
    const double r2 = r * r;
    double p = -1.0 / 6402373705728000.0;
    p = p * r2 + 1.0 / 20922789888000.0;
    p = p * r2 - 1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    return 1.0 - (0.5 * r2 - r2 * r2 * p);
}

// x = k * pi/2 + r with r in about [-pi/4, pi/4]; the quadrant k mod 4.
double reduce(double x, int& quadrant) {
    if (std::fabs(x) > kLargeAngle) x = std::fmod(x, 2.0 * kPi);
    const double k = roundWhole(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan of t in [0, 1].
double atanUnit(double t) {
    double base = 0;
    double u = t;
    if (t > kTanEighthPi) { // atan t = pi/4 + atan((t - 1) / (t + 1)), the latter in [-pi/8, 0]
        base = kQuarterPi;
        u = (t - 1.0) / (t + 1.0);
    }
    // Half the angle once more, atan u = 2 atan(u / (1 + sqrt(1 + u^2))), to |v| < 0.2, where
    // the series' first left-out term is below 1e-19.
    const double v = u / (1.0 + std::sqrt(1.0 + u * u));
    const double v2 = v * v;
    double p = -1.0 / 23.0;
    p = p * v2 + 1.0 / 21.0;
    p = p * v2 - 1.0 / 19.0;
    p = p * v2 + 1.0 / 17.0;
    p = p * v2 - 1.0 / 15.0;
    p = p * v2 + 1.0 / 13.0;
    p = p * v2 - 1.0 / 11.0;
    p = p * v2 + 1.0 / 9.0;
    p = p * v2 - 1.0 / 7.0;
    p = p * v2 + 1.0 / 5.0;
    p = p * v2 - 1.0 / 3.0;
    const double atanV = v + v * v2 * p;
    return base + 2.0 * atanV;
}

// e^r for r in about [-ln2/2, ln2/2] by its Taylor series to r^13 (left out: below 1e-17).
double expKernel(double r) {
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    return p * r + 1.0;
}

} // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x; // NaN
    if (x == 0) return x;                // keeps the sign of zero
    int q;
    const double r = reduce(x, q);
    switch (q) {
    case 0:
        return sinKernel(r);
    case 1:
        return cosKernel(r);
    case 2:
        return -sinKernel(r);
    default:
        return -cosKernel(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q;
    const double r = reduce(x, q);
    switch (q) {
    case 0:
        return cosKernel(r);
    case 1:
        return -sinKernel(r);
    case 2:
        return -cosKernel(r);
    default:
        return sinKernel(r);
    }
}

float sin(float x) {
    return static_cast<float>(sin(static_cast<double>(x)));
}
float cos(float x) {
    return static_cast<float>(cos(static_cast<double>(x)));
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0 ? kQuarterPi : 3.0 * kQuarterPi, y);
        return std::copysign(x > 0 ? 0.0 : kPi, y);
    }
    if (std::isinf(y)) return std::copysign(kHalfPi, y);
    if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0) return std::copysign(kHalfPi, y);
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a = ay <= ax ? atanUnit(ay / ax) : (kHalfPi - atanUnit(ax / ay)) + kHalfPiLo;
    if (x < 0) a = (kPi - a) + kPiLo;
    return std::copysign(a, y);
}

float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}

double asin(double x) {
    if (!(std::fabs(x) <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

float asin(float x) {
    return static_cast<float>(asin(static_cast<double>(x)));
}
float acos(float x) {
    return static_cast<float>(acos(static_cast<double>(x)));
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    const double k = roundWhole(x * kLog2e);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    return std::ldexp(expKernel(r), static_cast<int>(k));
}

double exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024.0) return kInf;
    if (x < -1075.0) return 0.0;
    const double k = roundWhole(x);
    return std::ldexp(expKernel((x - k) * kLn2), static_cast<int>(k));
}

float exp(float x) {
    return static_cast<float>(exp(static_cast<double>(x)));
}
float exp2(float x) {
    return static_cast<float>(exp2(static_cast<double>(x)));
}

float hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    // The squares of two floats are exact in double and cannot overflow there.
    const double dx = x, dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

} // namespace eng::dmath
