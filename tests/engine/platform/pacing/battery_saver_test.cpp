#include <gtest/gtest.h>

#include "engine/platform/pacing/battery_saver.h"

namespace eng {
namespace {

// Frames of 1/60 s: a still picture for ten seconds slows to 30, and a touch or a change
// of the picture brings the game's own rate straight back.
TEST(BatterySaver, SlowsAfterTenStillSecondsAndWakesAtATouch) {
    BatterySaver saver;
    double now = 0;
    auto run = [&](double seconds, std::uint64_t picture, bool touched = false) {
        for (double end = now + seconds; now < end; now += 1.0 / 60)
            saver.frame(picture, touched, now);
    };
    run(9.9, 7);
    EXPECT_EQ(saver.frameRate(60), 60);
    run(0.2, 7);
    EXPECT_EQ(saver.frameRate(60), 30);
    EXPECT_EQ(saver.frameRate(0), 30) << "an unbounded rate slows too";
    EXPECT_EQ(saver.frameRate(24), 24) << "never faster than the game asks";

    saver.frame(7, true, now);
    EXPECT_EQ(saver.frameRate(60), 60) << "a touch";
    run(11, 7);
    ASSERT_TRUE(saver.slow());
    saver.frame(8, false, now);
    EXPECT_FALSE(saver.slow()) << "something moved";

    // A thumb held still on the stick keeps the rate up.
    run(20, 8, true);
    EXPECT_FALSE(saver.slow());
}

} // namespace
} // namespace eng
