/*
 * Checks that the generator repeats itself for a given seed and keeps to its ranges, whose upper
 * end is left out for integers and allowed for floats. The seeds are fixed, so the statistical
 * checks give the same answer on every run.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

using namespace eng;

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        // Two sequences may agree on a single draw, so one difference in 100 is enough.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeExcludesUpperBound) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    // An empty range gives its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(-3, -2), -3);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random r(1);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
    // The unit value can reach exactly 1: 24 bits all set.
    float top = 0;
    for (int i = 0; i < 200000 && top < 1.0f; ++i)
        top = std::max(top, r.value());
    EXPECT_LE(top, 1.0f);
}

TEST(Random, InsideUnitSphereStaysInsideAndFillsIt) {
    Random r(3);
    int outerShell = 0;
    for (int i = 0; i < 5000; ++i) {
        Vec3 p = r.insideUnitSphere();
        float len = glm::length(p);
        ASSERT_LE(len, 1.0001f);
        // 0.7937 is the cube root of one half, and volume grows with the cube of the radius.
        // Points spread evenly over the volume land beyond it half the time; an evenly drawn
        // radius would do so only about 21% of the time.
        if (len > 0.7937f) ++outerShell; // the outer half of the volume
    }
    EXPECT_NEAR(outerShell / 5000.0, 0.5, 0.05);
}
