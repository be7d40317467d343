#pragma once
// The game's one seedable source of random numbers. Same seed, same sequence, on every platform.

#include <cstdint>

#include "engine/core/math.h"

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    std::uint32_t next();
    // Uniform in [a, b], both ends included.
    float range(float a, float b);
    // Uniform integer from a to b - 1; a when b <= a.
    int range(int a, int b);
    float value(); // [0, 1]
    Vec3 insideUnitSphere();
    Vec2 insideUnitCircle();

private:
    std::uint64_t state_[2];
};

} // namespace eng
