/*
 * Runs a counting behaviour under HeadlessRunner and checks how simulated seconds turn into frames
 * and physics steps. It also covers what ends a run early, the refusal of a real clock and the
 * handling of a zero physics step.
 */
#include <gtest/gtest.h>

#include "engine/platform/headless/runner.h"

using namespace eng;

namespace {
struct Counter : Cloneable<Counter, Behaviour> {
    int frames = 0, steps = 0;
    void update() override { ++frames; }
    void fixedUpdate() override { ++steps; }
    // Runs after update(), so the count already includes the present frame. The default quitAt of
    // -1 never matches.
    void lateUpdate() override {
        if (frames == quitAt) engine().requestQuit();
    }
    int quitAt = -1;
};
} // namespace

TEST(HeadlessRunner, StepsWholeFramesOnTheVirtualClock) {
    Engine engine;
    Counter& c = engine.scene().createObject("c").addComponent<Counter>();
    HeadlessRunner runner(engine);
    runner.stepSeconds(2.0);
    EXPECT_EQ(runner.frames(), 120);
    EXPECT_EQ(c.frames, 120);
    EXPECT_EQ(c.steps, 100) << "a 0.02 s physics step, whatever the frame rate";
    EXPECT_NEAR(engine.time().unscaledTime, 2.0, 1e-6);

    engine.time().targetFrameRate = 30;
    // At 30 frames per second this adds 30 frames but 50 steps, so both counters reach 150.
    runner.stepSeconds(1.0);
    EXPECT_EQ(c.frames, 150);
    EXPECT_EQ(c.steps, 150);
}

TEST(HeadlessRunner, StopsAtQuitAndWhenAConditionHolds) {
    Engine engine;
    Counter& c = engine.scene().createObject("c").addComponent<Counter>();
    HeadlessRunner runner(engine);
    EXPECT_TRUE(runner.stepUntil([&] { return c.frames >= 10; }, 5.0));
    EXPECT_EQ(c.frames, 10);
    EXPECT_FALSE(runner.stepUntil([] { return false; }, 0.5));
    // The ten seconds asked for below end after three frames.
    c.quitAt = c.frames + 3;
    runner.stepSeconds(10);
    EXPECT_EQ(c.frames, c.quitAt);
}

TEST(HeadlessRunner, RefusesAnEngineOnARealClock) {
    EngineOptions options;
    options.clock = std::make_unique<SteadyClock>();
    Engine engine(std::move(options));
    EXPECT_THROW(HeadlessRunner{engine}, std::invalid_argument);
}

TEST(HeadlessRunner, AStepOfZeroSecondsIsRefusedNotAHang) {
    Engine engine;
    Counter& c = engine.scene().createObject("c").addComponent<Counter>();
    HeadlessRunner runner(engine);
    // Steps of zero length would never use up a frame's time.
    engine.time().fixedDeltaTime = 0;
    runner.stepFrames(3);
    EXPECT_EQ(c.frames, 3);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, kFixedDeltaTime) << "the step is put back";
    runner.stepSeconds(1.0);
    EXPECT_GT(c.steps, 40);
}
