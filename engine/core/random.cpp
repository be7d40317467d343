#include "engine/core/random.h"

#include <cmath>

namespace eng {

// xoroshiro128+, seeded through splitmix64: small, fast, and identical everywhere.
static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static inline std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

void Random::setSeed(std::uint64_t seed) {
    state_[0] = splitmix(seed);
    state_[1] = splitmix(seed);
}

std::uint32_t Random::next() {
    std::uint64_t s0 = state_[0], s1 = state_[1];
    std::uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    state_[1] = rotl(s1, 37);
    return static_cast<std::uint32_t>(result >> 32);
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps so that both 0 and 1 can come out.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) {
    float v = a + (b - a) * value();
    // Rounding must never step outside [min(a, b), max(a, b)].
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(a + static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

Vec3 Random::insideUnitSphere() {
    // Rejection sampling keeps the distribution uniform in volume.
    // The draws are statements of their own: a compiler may evaluate a call's arguments in
    // any order (g++ and clang do differ), and the order is the outcome. z comes first, as
    // the native build has always drawn it.
    for (;;) {
        const float z = range(-1.0f, 1.0f);
        const float y = range(-1.0f, 1.0f);
        const float x = range(-1.0f, 1.0f);
        const Vec3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const float y = range(-1.0f, 1.0f);
        const float x = range(-1.0f, 1.0f);
        const Vec2 p(x, y);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace eng
