#include <gtest/gtest.h>

#include "engine/platform/sdl/window_fit.h"

// The portrait window fits the display's usable area at its own shape, centred below its title bar.
TEST(WindowFit, APortraitWindowFitsAShortScreenAtNineBySixteen) {
    struct Case {
        eng::WindowPlace usable;
        eng::WindowPlace out;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {690, 80, 540, 960}},   // room enough: the size asked for
        {{0, 0, 1280, 720}, {449, 40, 382, 680}},    // a 720-high laptop: 680 of room keeps 9:16
        {{100, 30, 1366, 738}, {587, 70, 392, 698}}, // a panel on top, a dock at the side
        {{0, 0, 0, 0}, {0, 0, 540, 960}},            // no display known: as asked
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
