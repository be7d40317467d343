// The HUD counters: which box a count goes to, how it reads, and one pulse at a time.

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "tests/game/core/game_scene.h"

namespace game {
namespace {

using MT = GameController::MaterialTypes;

// Calls the panel's two update methods directly, then reads back box visibility, label text and
// the state of the label's tween. Google Test builds a new fixture for each test, and SetUp loads
// the scene and runs one frame, so no count or running pulse carries over and the tests start with
// the money label at 20.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        g.load();
        g.runner.stepFrame();
    }
    eng::Object& moneyBox() { return g.panel->money_MaterialHudBox->object(); }
    eng::Object& wreckBox() { return g.panel->wood_MaterialHudBox->object(); }
    eng::UiLabel& moneyLabel() { return *g.panel->money_MaterialHudBox->countTxt; }
    test::GameScene g;
};

TEST_F(Hud, TheWreckCounterShowsCountAndCapacityAndHidesWhenEmpty) {
    g.panel->UpdateMaterialCountTxt(1, false, MT::Car);
    EXPECT_TRUE(wreckBox().activeSelf());
    EXPECT_EQ(g.wreckText(), "1 / 10");

    g.panel->UpdateMaterialCountTxt(0, false, MT::Car);
    EXPECT_FALSE(wreckBox().activeSelf());
    EXPECT_EQ(g.wreckText(), "1 / 10"); // hidden, not rewritten
}

TEST_F(Hud, AMaterialCountAskedForTheMoneyBoxGoesThereWithTheCapacitySuffix) {
    // Hidden first, so that the check below proves the update itself reveals the box.
    moneyBox().setActive(false);
    // The true flag picks the money box even though None has no box of its own.
    g.panel->UpdateMaterialCountTxt(7, true, MT::None);
    EXPECT_TRUE(moneyBox().activeSelf());
    EXPECT_EQ(g.moneyText(), "7 / 10");
}

TEST_F(Hud, AMaterialWithoutABoxIsLoggedAndChangesNothing) {
    g.panel->UpdateMaterialCountTxt(3, false, MT::None);
    EXPECT_TRUE(
        g.log.contains(eng::LogLevel::Error,
                       "selectedMaterialHudBox is null, Check InGamePanel Script MaterialHudBox fields"));
    EXPECT_FALSE(wreckBox().activeSelf());
    // Still the loaded text: a count sent to the money box by mistake would read "3 / 10".
    EXPECT_EQ(g.moneyText(), "20");
}

TEST_F(Hud, MoneyShowsPlainDigitsAndRevealsItsBox) {
    moneyBox().setActive(false);
    g.panel->UpdateMoneyCountTxt(-5);
    EXPECT_TRUE(moneyBox().activeSelf());
    EXPECT_EQ(g.moneyText(), "-5");
}

TEST_F(Hud, UpdatesDuringAPulseChangeTheTextButStartNoSecondPulse) {
    g.panel->UpdateMoneyCountTxt(25);
    EXPECT_TRUE(eng::tween::isTweening(moneyLabel().transform()));
    g.runner.stepSeconds(0.1);
    g.panel->UpdateMoneyCountTxt(30);
    EXPECT_EQ(g.moneyText(), "30");

    // A second pulse started at 0.1 s would still be running at 0.25 s.
    g.runner.stepSeconds(0.15);
    // The two checks bracket the pulse length: over 0.15 s, or a second pulse could not be caught
    // here, and at most 0.25 s, or the first would still run.
    EXPECT_FALSE(eng::tween::isTweening(moneyLabel().transform()));
    EXPECT_LT(glm::distance(moneyLabel().transform().localScale(), eng::Vec3(1)), 1e-4f);

    g.panel->UpdateMoneyCountTxt(35); // the next update pulses again
    EXPECT_TRUE(eng::tween::isTweening(moneyLabel().transform()));
}

} // namespace
} // namespace game
