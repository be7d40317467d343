/*
 * Checks that a pause holds the clocks and behaviours while input and drawing go on, by counting
 * what a behaviour and a service receive. The test runs some normal frames, records the state,
 * pauses for two overlapping reasons, and compares again before and after the last reason is
 * released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "tests/engine/engine_fixture.h"

using namespace eng;

namespace {

struct Counter : Cloneable<Counter, Behaviour> {
    int updates = 0, fixedUpdates = 0;
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedUpdates; }
};

struct StageSpy : Service {
    explicit StageSpy(Engine&) {}
    std::vector<Stage> seen;
    void onStage(Stage s) override { seen.push_back(s); }
};

using Pause = Engine::PauseReason;

// A paused engine still reads input and draws, but its clocks and behaviours stand still; it
// runs again once every reason to pause has let go, with no jump in time.
struct EnginePause : ::test::EngineTest {
    EnginePause() { frameSeconds = 1.0 / 50; }
};

TEST_F(EnginePause, FramesWhilePausedOnlyReadInputAndDraw) {
    auto& spy = engine.service<StageSpy>();
    Counter& counter = engine.scene().createObject("C").addComponent<Counter>();
    std::vector<bool> heard;
    engine.addPauseListener([&](bool paused) { heard.push_back(paused); });
    // Moves the clocks and counters away from zero, so that a pause which reset them would be
    // noticed.
    for (int i = 0; i < 10; ++i)
        frame();
    // A copy, because the engine's own clock moves on.
    const Time before = engine.time();
    const int updates = counter.updates, fixedUpdates = counter.fixedUpdates;

    engine.setPaused(Pause::Menu, true);
    engine.setPaused(Pause::Window, true);
    engine.setPaused(Pause::Menu, false); // the window still holds it
    spy.seen.clear();
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(heard, std::vector<bool>{true}) << "one change, however many reasons";
    // 50 frames with two stages each, so together with the two counts below no other stage ran.
    EXPECT_EQ(spy.seen.size(), 100u);
    EXPECT_EQ(std::count(spy.seen.begin(), spy.seen.end(), Stage::Input), 50);
    EXPECT_EQ(std::count(spy.seen.begin(), spy.seen.end(), Stage::Render), 50);
    EXPECT_EQ(counter.updates, updates);
    EXPECT_EQ(counter.fixedUpdates, fixedUpdates);
    EXPECT_EQ(engine.time().time, before.time);
    EXPECT_EQ(engine.time().unscaledTime, before.unscaledTime);
    EXPECT_EQ(engine.time().fixedTime, before.fixedTime);
    EXPECT_EQ(engine.time().deltaTime, 0);

    engine.setPaused(Pause::Window, false);
    // The listener hears of the release inside setPaused, before another frame runs.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    frame();
    // Only this one frame of 0.02 seconds is added; the 50 paused frames, a full second, are not
    // caught up.
    EXPECT_NEAR(engine.time().unscaledTime - before.unscaledTime, frameSeconds, 1e-5);
    EXPECT_NEAR(engine.time().time - before.time, frameSeconds, 1e-5);
    EXPECT_EQ(counter.updates, updates + 1);
}

} // namespace
