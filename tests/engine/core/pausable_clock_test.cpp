// The clock of the desktop window and of the browser page: time spent paused is not counted.

#include <gtest/gtest.h>

#include "engine/core/time.h"

namespace eng {
namespace {

VirtualClock real;
double realSeconds() {
    return real.now();
}

TEST(PausableClock, StandsStillWhilePausedAndGoesOnWithoutThePausedStretch) {
    PausableClock clock(realSeconds);
    EXPECT_EQ(clock.now(), 0); // counted from its start
    real.advance(2);
    EXPECT_EQ(clock.now(), 2);

    clock.pause();
    clock.pause(); // twice is once
    real.advance(5);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.now(), 2);

    clock.resume();
    clock.resume();
    EXPECT_EQ(clock.now(), 2);
    real.advance(1);
    EXPECT_EQ(clock.now(), 3);

    clock.pause();
    real.advance(10);
    clock.resume();
    real.advance(0.5);
    EXPECT_EQ(clock.now(), 3.5);
}

TEST(PausableClock, ReadsTheSteadyClockByDefault) {
    PausableClock clock;
    const double a = clock.now();
    EXPECT_GE(a, 0);
    EXPECT_GE(clock.now(), a);
}

} // namespace
} // namespace eng
