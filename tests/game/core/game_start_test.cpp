// The game's start: saved state comes back into the game manager, the flow, the truck's
// body and anchor, the follow camera and the money counter; the tutorial watchers reveal
// the town as the step number grows.

#include <gtest/gtest.h>

#include "tests/game/core/game_scene.h"

namespace game {
namespace {

using test::GameScene;

// Passes when the straight-line distance is strictly below 1e-4, so offsets that went through
// float arithmetic need not match bit for bit. A NaN in either vector makes the comparison false
// and so fails the expectation.
bool near(eng::Vec3 a, eng::Vec3 b) {
    return glm::distance(a, b) < 1e-4f;
}

// Gives one flag per object in list order, so comparing the result with a literal vector checks
// the length of the list as well as each state. Every entry is dereferenced and must be set.
std::vector<bool> activeFlags(const std::vector<eng::Ref<eng::Object>>& objects) {
    std::vector<bool> out;
    for (const auto& o : objects)
        out.push_back(o->activeSelf());
    return out;
}

// Nothing is put in the store before load(), so the numbers expected here are the scene's own. An
// upgrade index of -1 has to stay distinct from 0, because 0 is a real saved level with its own
// truck body.
TEST(GameStart, AFreshStoreKeepsEverySceneValueAndTheStartingBody) {
    GameScene g;
    g.load();
    g.runner.stepFrame();

    EXPECT_EQ(g.gm->speedUpgradeIndex, -1);
    EXPECT_EQ(g.gm->capacityUpgradeIndex, -1);
    EXPECT_EQ(g.gm->levelUpgradeIndex, -1);
    EXPECT_EQ(g.gm->truckMoveSpeed, 8.0f);
    EXPECT_EQ(g.gm->carMaxCapacity, 10);
    EXPECT_EQ(g.gm->playerMoneyAmount, 20);
    EXPECT_EQ(g.gc->levelIndex, 0);
    EXPECT_EQ(g.moneyText(), "20");

    EXPECT_EQ(activeFlags(g.truck->baseMesh), (std::vector<bool>{true, true}));
    EXPECT_EQ(activeFlags(g.truck->truckUpgrades), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g.truck->carStacker.get(), g.sceneStacker);
    EXPECT_EQ(g.follow->target.get(), &g.truck->object());
    // The camera choice by capacity did nothing: the scene's truck camera stays.
    EXPECT_EQ(g.director->truckCam, g.director->truckUpgradeCams[0]);
    EXPECT_TRUE(near(g.follow->offset, eng::Vec3(2, 15, -7)));

    // Starting must only read. If defaults were written back, the next start would find saved
    // values where the player has none.
    EXPECT_EQ(g.store.writeCount(), 0);
    EXPECT_EQ(g.log.count(eng::LogLevel::Error), 0);
}

TEST(GameStart, SavedValuesComeBackAndTheCounterShowsTheSavedBalance) {
    GameScene g;
    g.store.setFloat("truckMoveSpeed", 11.5f);
    g.store.setInt("carMaxCapacity", 14);
    g.store.setInt("truckDamage", 3);
    // The keys do not match the field names: "Speed" fills speedUpgradeIndex. Likewise
    // "levelIndex" belongs to the flow, while "Level", used in later tests, is the truck's
    // levelUpgradeIndex.
    g.store.setInt("Speed", 2);
    g.store.setInt("levelIndex", 2);
    g.store.setInt("playerMoneyAmount", 250);
    g.load();
    g.runner.stepFrame();

    EXPECT_EQ(g.gm->truckMoveSpeed, 11.5f);
    EXPECT_EQ(g.gm->carMaxCapacity, 14);
    EXPECT_EQ(g.gm->truckDamage, 3);
    EXPECT_EQ(g.gm->speedUpgradeIndex, 2);
    EXPECT_EQ(g.gc->levelIndex, 2);
    EXPECT_EQ(g.gm->playerMoneyAmount, 250);
    EXPECT_EQ(g.moneyText(), "250");
    EXPECT_TRUE(TaviEventsManager::instance->playtimeProgressionStarted);
}

TEST(GameStart, WithoutTheAnalyticsManagerTheGameStartsAndTheTutorialAdvances) {
    GameScene g;
    g.withAnalytics = false;
    g.store.setInt("playerMoneyAmount", 250);
    g.load();
    g.runner.stepFrame();
    // Stops the test here if a manager exists after all, since the checks below would then say
    // nothing about running without one.
    ASSERT_FALSE(TaviEventsManager::instance);

    EXPECT_EQ(g.gm->playerMoneyAmount, 250);
    EXPECT_EQ(g.moneyText(), "250");
    EXPECT_EQ(g.tutorial->activeTutorialPoint.get(), g.markers[0]);
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    EXPECT_EQ(g.tutorial->activeTutorialPoint.get(), g.markers[1]);
    EXPECT_TRUE(g.sink.events().empty());
    EXPECT_EQ(g.log.count(eng::LogLevel::Error), 0);
}

// One row of the truck level table. The bodies list needs one flag per entry of truckUpgrades, as
// the vectors are compared whole.
struct TruckLevelCase {
    int level;
    std::vector<bool> bodies;
    int stacker; // entry of carStackers, or -1 for the scene's anchor
    eng::Vec3 offset;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TruckLevelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TruckLevelCase& c, std::ostream* os) {
    *os << "truck level " << c.level;
}

class SavedTruckLevel : public ::testing::TestWithParam<TruckLevelCase> {};

// Level 0, for example, hides both base meshes, shows only the first upgrade body, moves the
// stacker to carStackers[0] and widens the offset from (2, 15, -7) to (9, 15, -18).
TEST_P(SavedTruckLevel, ShowsExactlyItsBodyOnItsAnchor) {
    const TruckLevelCase& c = GetParam();
    GameScene g;
    g.store.setInt("Level", c.level);
    g.load();
    g.runner.stepFrame();

    EXPECT_EQ(g.gm->levelUpgradeIndex, c.level);
    EXPECT_EQ(activeFlags(g.truck->baseMesh), (std::vector<bool>{false, false}));
    EXPECT_EQ(activeFlags(g.truck->truckUpgrades), c.bodies);
    EXPECT_EQ(g.truck->carStacker.get(),
              c.stacker < 0 ? g.sceneStacker : g.truck->carStackers[c.stacker].get());
    // The follow camera keeps the height its own start gave it.
    EXPECT_TRUE(near(g.follow->offset, c.offset)) << g.follow->offset.x << " " << g.follow->offset.z;
}

// The level 2 row covers a body without its own anchor or offset: the body changes, yet the
// scene's stacker and (2, 15, -7) remain.
INSTANTIATE_TEST_SUITE_P(GameStart, SavedTruckLevel,
                         ::testing::Values(TruckLevelCase{0, {true, false, false}, 0, {9, 15, -18}},
                                           TruckLevelCase{1, {false, true, false}, 1, {9, 15, -18}},
                                           TruckLevelCase{2, {false, false, true}, -1, {2, 15, -7}}));

TEST(GameStart, ASavedLevelTheTruckHasNoBodyForIsReportedAndChangesNothing) {
    GameScene g;
    g.store.setInt("Level", 3); // the scene's truck has bodies for levels 0 to 2
    g.load();
    g.runner.stepFrame();

    // Looks for the message among all entries, so other log output before or after it does not
    // matter.
    bool named = false;
    for (const auto& e : g.log.entries())
        named |= e.level == eng::LogLevel::Error &&
                 e.message.find("TruckController.truckUpgrades has no entry 3") != std::string::npos;
    EXPECT_TRUE(named);
    // The base meshes must still be on: hiding them before finding out that entry 3 is absent
    // would leave the truck with no body at all.
    EXPECT_EQ(activeFlags(g.truck->baseMesh), (std::vector<bool>{true, true}));
    EXPECT_EQ(activeFlags(g.truck->truckUpgrades), (std::vector<bool>{false, false, false}));
}

// Level 1 alone gives the offset (9, 15, -18). With capacity level 1 saved too, the result is (4,
// 18, -10), so here the height changes as well.
TEST(GameStart, ASavedCapacityLevelPicksItsCameraAndReplacesTheLevelOffset) {
    GameScene g;
    g.store.setInt("Level", 1);
    g.store.setInt("Capacity", 1);
    g.load();
    g.runner.stepFrame();

    EXPECT_EQ(g.director->truckCam, g.director->truckUpgradeCams[1]);
    EXPECT_EQ(g.director->truckCam->priority(), 1);
    EXPECT_EQ(g.director->truckUpgradeCams[0]->priority(), 0);
    EXPECT_TRUE(near(g.follow->offset, eng::Vec3(4, 18, -10)));
}

TEST(GameStart, ASavedStepPastTheUpgradeShowsTheResourceCarsAndTheWatcherCatchesUp) {
    GameScene g;
    g.store.setInt("activeTutorialIndex", 8);
    g.load();
    g.runner.stepFrame();
    // These two are already right after a single frame, whereas the car and the building below are
    // checked only after the watcher has had more frames.
    EXPECT_TRUE(g.resourceCars->activeSelf());
    EXPECT_FALSE(g.tutorialMoney->activeSelf());

    g.runner.stepFrames(3); // each of the watcher's waits passes on its next test
    EXPECT_TRUE(g.tutorialCar->activeSelf());
    EXPECT_TRUE(g.upgradeBuilding->activeSelf());
    EXPECT_EQ(g.tutorial->activeTutorialPoint.get(), g.markers[8]);
    // The marker found at start is not announced again by the watcher's searches.
    EXPECT_EQ(g.designEvents(), std::vector<std::string>{"TutorialStepStarted: 8"});
}

TEST(GameStart, TheWatcherRevealsTheTownAsTheTutorialAdvances) {
    GameScene g;
    g.load();
    // Several frames pass with no step completed, which shows that the reveal depends on the step
    // number and not on time.
    g.runner.stepFrames(3);
    EXPECT_FALSE(g.tutorialCar->activeSelf());
    EXPECT_TRUE(g.tutorialMoney->activeSelf());

    g.tutorial->OnCompleteTutorialStep(0, true, true);
    g.tutorial->OnCompleteTutorialStep(1, true, true);
    g.runner.stepFrames(2);
    EXPECT_TRUE(g.tutorialCar->activeSelf());
    EXPECT_FALSE(g.tutorialMoney->activeSelf());
    EXPECT_FALSE(g.upgradeBuilding->activeSelf());

    // Completes the steps in order, one call each. The building appears after step 4, while the
    // resource cars must stay hidden because the tutorial has not reached its end.
    for (int step = 2; step <= 4; ++step)
        g.tutorial->OnCompleteTutorialStep(step, true, true);
    g.runner.stepFrames(2);
    EXPECT_TRUE(g.upgradeBuilding->activeSelf());
    EXPECT_FALSE(g.resourceCars->activeSelf());
}

// The arrows to the exchange and the next district take over when the tutorial lets go:
// the town's last step is the first upgrade, after which the step number rests at 8.
TEST(GameStart, OnceTheTutorialIsDoneTheTruckArrowsCannotStayOff) {
    GameScene g;
    g.store.setInt("activeTutorialIndex", TutorialStep::kDone);
    g.load();
    g.runner.stepFrames(2);
    EXPECT_TRUE(g.truck->indicatorsOn);

    // Switching the flag off by hand shows that it is set again on a later frame, not just once at
    // the start.
    g.truck->indicatorsOn = false;
    g.runner.stepFrame();
    EXPECT_TRUE(g.truck->indicatorsOn);
}

TEST(GameStart, TheTruckArrowsWaitForTheLastTutorialStepAndComeWithIt) {
    GameScene g;
    // The saved index names the step in progress, not the last one finished, so completing this
    // same step below is what leads to kDone.
    g.store.setInt("activeTutorialIndex", TutorialStep::kFirstUpgrade);
    g.load();
    g.runner.stepFrames(3);
    EXPECT_FALSE(g.truck->indicatorsOn);

    g.tutorial->OnCompleteTutorialStep(TutorialStep::kFirstUpgrade, true, true);
    // Without reaching kDone the arrow check below would fail for a different reason, so the test
    // ends here in that case.
    ASSERT_EQ(g.tutorial->activeTutorialIndex, TutorialStep::kDone);
    g.runner.stepFrame();
    EXPECT_TRUE(g.truck->indicatorsOn);
}

} // namespace
} // namespace game
