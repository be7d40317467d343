// The tutorial: the marker of the active step is shown and pointed at, only the active
// step can be completed, each completion is saved and reported.

#include <gtest/gtest.h>

#include "tests/game/core/game_scene.h"

namespace game {
namespace {

using Names = std::vector<std::string>;

// Runs the tutorial in a loaded game scene and follows one step through its marker, the truck's
// arrow, the store and the analytics sink. Scene settings such as startTutorialStep, busSteps or
// tutorialOn are set before start(), which loads the scene and runs the frame in which the first
// search happens. Tests then complete steps by number and check the index together with its side
// effects.
class Tutorial : public ::testing::Test {
protected:
    void start() {
        g.load();
        g.runner.stepFrame();
        // Drops the start event of the first step, so later checks see only what the test itself
        // caused.
        g.sink.clear();
    }
    bool viewShown(int step) const {
        return g.markers[static_cast<size_t>(step)]->tutorialView->activeSelf();
    }
    eng::Object* truckArrowTarget() const { return g.truck->tutorialIndicator->target.get(); }
    test::GameScene g;
};

TEST_F(Tutorial, TheFirstSearchShowsTheLoadedStepAndPointsTheTruckArrowAtIt) {
    // Loads by hand because start() would clear the very events checked below.
    g.load();
    g.runner.stepFrame();
    EXPECT_EQ(g.tutorial->activeTutorialPoint.get(), g.markers[0]);
    EXPECT_TRUE(viewShown(0));
    EXPECT_EQ(truckArrowTarget(), &g.markers[0]->object());
    EXPECT_EQ(g.designEvents(), Names{"TutorialStepStarted: 0"});
    EXPECT_EQ(g.sink.names(eng::AnalyticsSource::PublisherKit), Names{"TutorialStepStarted"});
    // The first frame sets the arrow's target; one more lets the indicator act on it.
    g.runner.stepFrame();
    EXPECT_TRUE(g.truckArrow->activeSelf()); // the marker is far enough away
}

TEST_F(Tutorial, CompletingTheActiveStepAdvancesSavesAndReports) {
    start();
    g.tutorial->OnCompleteTutorialStep(0, true, true);

    EXPECT_EQ(g.tutorial->activeTutorialIndex, 1);
    // The saved value is the step to do next, not the one just completed, so a reload would
    // continue at 1.
    EXPECT_EQ(g.store.get("activeTutorialIndex"), eng::StoreValue(1));
    EXPECT_FALSE(viewShown(0));
    EXPECT_TRUE(viewShown(1));
    EXPECT_EQ(truckArrowTarget(), &g.markers[1]->object());
    // Order matters: the old step is reported completed before the next one is reported started.
    EXPECT_EQ(g.designEvents(), (Names{"TutorialStepCompleted: 0", "TutorialStepStarted: 1"}));
    EXPECT_EQ(g.sink.names(eng::AnalyticsSource::PublisherKit),
              (Names{"TutorialStepCompleted", "TutorialStepStarted"}));
}

TEST_F(Tutorial, AReportForAnotherStepIsDroppedAndTheRealOneStillCounts) {
    start();
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    // Taken after the first completion, whose own save must not count against the dropped reports.
    const int writes = g.store.writeCount();
    g.sink.clear();

    g.tutorial->OnCompleteTutorialStep(2, true, true); // early
    g.tutorial->OnCompleteTutorialStep(0, true, true); // late
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 1);
    EXPECT_EQ(g.store.writeCount(), writes);
    EXPECT_TRUE(g.sink.events().empty());

    g.tutorial->OnCompleteTutorialStep(1, true, true);
    g.tutorial->OnCompleteTutorialStep(2, true, true);
    // Two accepted completions lead from 1 to 3, so the early report for step 2 was not remembered
    // and counted twice.
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 3);
}

TEST_F(Tutorial, ANegativeStepCompletesWhateverIsActive) {
    g.startTutorialStep = 4;
    start();
    g.tutorial->OnCompleteTutorialStep(-1, true, true);
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 5);
    // The event carries the resolved step, 4, and not the -1 that was passed in.
    EXPECT_EQ(g.designEvents().front(), "TutorialStepCompleted: 4");
}

TEST_F(Tutorial, ARestartResumesTheSavedStepAndAnnouncesItAgain) {
    // Stored before loading, since the tutorial takes its step from the store at start.
    g.store.setInt("activeTutorialIndex", 3);
    g.load();
    g.runner.stepFrame();
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 3);
    EXPECT_TRUE(viewShown(3));
    EXPECT_EQ(g.designEvents(), Names{"TutorialStepStarted: 3"});
}

TEST_F(Tutorial, ASearchThatFindsTheMarkerInPlaceChangesNothing) {
    start();
    // Cleared by hand as a probe: a search that repeated its work would point the arrow at marker
    // 0 again.
    g.truck->tutorialIndicator->target = {};
    g.tutorial->FindActiveTutorialPoint();
    EXPECT_EQ(truckArrowTarget(), nullptr); // not even the arrow is touched
    EXPECT_TRUE(g.sink.events().empty());
}

TEST_F(Tutorial, AStepWithoutAMarkerShowsNothingAndCannotBeCompleted) {
    // Only marker 1 is switched off, so step 0 still starts and completes normally, and the search
    // that follows finds nothing.
    g.configure = [](test::GameScene& s) { s.markers[1]->object().setActive(false); };
    start();
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    EXPECT_FALSE(g.tutorial->activeTutorialPoint);
    EXPECT_EQ(truckArrowTarget(), nullptr);

    g.tutorial->OnCompleteTutorialStep(1, true, true);
    // Even the wildcard needs an active marker, so the index stays at 1.
    g.tutorial->OnCompleteTutorialStep(-1, true, true);
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 1);
}

TEST_F(Tutorial, OnlyListedStepsGetTheTruckArrow) {
    // Step 0 is not listed: its marker shows but the arrow gets no target until step 1 becomes
    // active.
    g.busSteps = {1};
    start();
    EXPECT_EQ(truckArrowTarget(), nullptr);
    EXPECT_TRUE(viewShown(0));
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    EXPECT_EQ(truckArrowTarget(), &g.markers[1]->object());
}

TEST_F(Tutorial, WithoutFindOrSaveTheStepOnlyMovesOn) {
    start();
    const int writes = g.store.writeCount();
    g.tutorial->OnCompleteTutorialStep(0, false, false);
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 1);
    EXPECT_EQ(g.store.writeCount(), writes);
    EXPECT_FALSE(viewShown(0));
    EXPECT_FALSE(viewShown(1));
    // With no search, the point still refers to the old marker although the index has moved on and
    // that marker's view is hidden.
    EXPECT_EQ(g.tutorial->activeTutorialPoint.get(), g.markers[0]);
}

TEST_F(Tutorial, WithTheTutorialOffNothingIsShownAtStart) {
    g.tutorialOn = false;
    start();
    EXPECT_FALSE(g.tutorial->activeTutorialPoint);
    EXPECT_FALSE(viewShown(0));
    // No point was ever made active, so the completion is ignored and the index stays at 0.
    g.tutorial->OnCompleteTutorialStep(0, true, true);
    EXPECT_EQ(g.tutorial->activeTutorialIndex, 0);
}

} // namespace
} // namespace game
