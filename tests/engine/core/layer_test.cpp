/*
 * Checks that valid layers 0 to 31 each map to one bit, while other numbers give an empty mask
 * instead of an out-of-range shift.
 */
#include <gtest/gtest.h>

#include "engine/core/layer.h"

using namespace eng;

TEST(LayerMask, LayersOutsideTheRangeMakeAnEmptyMask) {
    EXPECT_EQ(LayerMask::of(0).bits, 1u);
    EXPECT_EQ(LayerMask::of(31).bits, 0x80000000u);
    for (int bad : {-1, 32, 1000}) {
        EXPECT_EQ(LayerMask::of(bad), LayerMask{}) << bad;
        EXPECT_FALSE(LayerMask::all().contains(bad)) << bad;
    }
    EXPECT_TRUE((LayerMask::of(3) | LayerMask::of(5)).contains(5));
}
