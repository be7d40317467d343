#pragma once
// Component-wise comparison of vectors, for engine tests.

#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace test {

inline void expectVec(eng::Vec3 a, eng::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace test
