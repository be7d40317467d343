#include <gtest/gtest.h>

#include "engine/platform/sdl/battery_saver.h"

namespace eng {
namespace {

// Frames of 1/60 s: a still picture for ten seconds slows to 30, and a touch or a change
// of the picture brings the game's own rate straight back.
TEST(BatterySaver, SlowsAfterTenStillSecondsAndWakesAtATouch) {
    BatterySaver saver;
    double now = 0;
    auto run = [&](double seconds, std::uint64_t picture, bool touched = false) {
        for (double end = now + seconds; now < end; now += 1.0 / 60) saver.frame(picture, touched, now);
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

#include "engine/platform/sdl/window_fit.h"

// The portrait window fits the display's usable area at its own shape, centred below its title bar.
TEST(WindowFit, APortraitWindowFitsAShortScreenAtNineBySixteen) {
    struct Case {
        eng::WindowPlace usable;
        eng::WindowPlace out;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {690, 80, 540, 960}},   // room enough: the size asked for
        {{0, 0, 1280, 720}, {449, 40, 382, 680}},     // a 720-high laptop: 680 of room keeps 9:16
        {{100, 30, 1366, 738}, {587, 70, 392, 698}},  // a panel on top, a dock at the side
        {{0, 0, 0, 0}, {0, 0, 540, 960}},             // no display known: as asked
    };
    for (const Case& c : cases) {
        const eng::WindowPlace p = eng::fitWindow(540, 960, c.usable, 40);
        EXPECT_EQ(p.width, c.out.width);
        EXPECT_EQ(p.height, c.out.height);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_LE(p.y + p.height, c.usable.y + std::max(c.usable.height, p.height));
        EXPECT_NEAR(double(p.width) / p.height, 9.0 / 16.0, 0.01);
    }
}
