// Reduced motion: where the setting comes from (the save, else the system's wish at the first
// start), and what it does to the game's punches and pulses; with it off they are untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/scene/motion.h"
#include "engine/ui/graphics.h"
#include "game/core/reduced_motion.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

struct ReducedMotionScene : ::testing::Test, GameFixture {
    ReducedMotion& motion() { return ReducedMotion::of(engine); }
    void wish(std::optional<bool> reduce) { engine.service<eng::MotionPreference>().reduceMotion = reduce; }
    std::optional<int> saved() {
        const auto v = store.get(ReducedMotion::kKey);
        return v ? std::optional<int>(std::get<std::int32_t>(*v)) : std::nullopt;
    }
};

// The save wins; only a first start (nothing saved) asks the system, and keeps its answer, so
// a later change of the system's wish is not followed. Without a wish nothing is written.
TEST_F(ReducedMotionScene, TheSaveWinsAndTheFirstStartKeepsTheSystemsWish) {
    struct Case {
        const char* name;
        std::optional<int> before;
        std::optional<bool> wish;
        bool on;
        std::optional<int> after;
    };
    const Case cases[] = {
        {"first start, the system asks for less", std::nullopt, true, true, 1},
        {"first start, the system does not", std::nullopt, false, false, 0},
        {"first start, no system report", std::nullopt, std::nullopt, false, std::nullopt},
        {"saved off, the system asks for less", 0, true, false, 0},
        {"saved on, the system does not", 1, false, true, 1},
        {"saved on, no system report", 1, std::nullopt, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.deleteAll();
        if (c.before) store.setInt(ReducedMotion::kKey, *c.before);
        wish(c.wish);
        motion().load(engine);
        EXPECT_EQ(motion().on(), c.on);
        EXPECT_EQ(saved(), c.after);
    }
}

TEST_F(ReducedMotionScene, OffEveryMovementPassesThroughUntouchedOnItIsSmaller) {
    ASSERT_FALSE(motion().on());
    EXPECT_EQ(motion().shake(1.6f), 1.6f);
    EXPECT_EQ(motion().punch(eng::Vec3(0.2f, 0.3f, 0.1f)), eng::Vec3(0.2f, 0.3f, 0.1f));
    EXPECT_EQ(motion().pulse(0.6f), 0.6f);
    EXPECT_EQ(motion().tourSeconds(2.5f), 2.5f);

    motion().set(true);
    EXPECT_EQ(saved(), 1);
    EXPECT_LT(motion().shake(1.6f), 0.5f);
    EXPECT_LT(motion().punch(0.2f), 0.1f);
    EXPECT_GT(motion().pulse(0.6f), 0.8f); // a shrink to 60 % becomes one to more than 80 %
    EXPECT_LT(motion().pulse(1.2f), 1.1f);
    EXPECT_LT(motion().tourSeconds(2.5f), 2.0f);
}

// The HUD counter's punch and the truck's boarding pulse, watched frame by frame.
TEST_F(ReducedMotionScene, PunchesAndPulsesSwingLessWithTheSettingOn) {
    eng::Object& counter = scene().createObject("counter");
    eng::UiLabel& label = counter.addComponent<eng::UiLabel>();
    eng::Object& truck = scene().createObject("truck");
    eng::Object& body = scene().createObject("body");
    body.transform().setParent(&truck.transform(), false);
    TruckController& controller = truck.addComponent<TruckController>();
    controller.setEnabled(false);
    controller.mesh = eng::Ref<eng::Object>(&body);
    runner.stepFrame();

    struct Swing {
        float punchPeak = 1, pulseLow = 1, pulseHigh = 1;
    };
    auto watch = [&] {
        Swing s;
        InGamePanel::Pulse(label);
        controller.BoardingPulse();
        for (int i = 0; i < 60; ++i) {
            runner.stepFrame();
            s.punchPeak = std::max(s.punchPeak, counter.transform().localScale().x);
            s.pulseLow = std::min(s.pulseLow, body.transform().localScale().x);
            s.pulseHigh = std::max(s.pulseHigh, body.transform().localScale().x);
        }
        EXPECT_NEAR(counter.transform().localScale().x, 1, 1e-4f);
        EXPECT_NEAR(body.transform().localScale().x, 1, 1e-4f);
        return s;
    };
    const Swing off = watch();
    EXPECT_GT(off.punchPeak, 1.12f);
    EXPECT_NEAR(off.pulseLow, 0.6f, 1e-3f);
    EXPECT_NEAR(off.pulseHigh, 1.2f, 1e-3f);

    motion().set(true);
    const Swing on = watch();
    EXPECT_LT(on.punchPeak - 1, (off.punchPeak - 1) * 0.5f);
    EXPECT_GT(on.pulseLow, 0.8f);
    EXPECT_LT(on.pulseHigh, 1.1f);
    EXPECT_NEAR(on.pulseLow, ReducedMotion::of(engine).pulse(0.6f), 1e-3f);
    EXPECT_NEAR(on.pulseHigh, ReducedMotion::of(engine).pulse(1.2f), 1e-3f);
}

} // namespace
} // namespace game::test
