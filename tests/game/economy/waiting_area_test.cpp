/*
 * Checks the timed waits at trigger points and building ports, and the colour change of a port's
 * marking. A test builds an area away from the truck and passes its volume to the truck's or
 * character's enter and exit calls by hand. It then lets time run and reads two counters fed by
 * the area's events. The two kinds differ on leaving: a trigger point reports it only before its
 * wait is over, a port after it too.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "game/economy/building_port.h"
#include "game/economy/trigger_point.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

struct WaitingAreaScene : EconomyScene {
    // Count the events of whichever area the test builds. They are never reset within a test, so
    // later checks include earlier visits.
    int fired = 0, left = 0;
    eng::Volume* truckVolume = nullptr;

    eng::BoxVolume& area(const char* tag) {
        eng::Object& o = make(tag, nullptr, kAway); // out of the truck's reach: the test does the meeting
        o.setTag(tag);
        eng::BoxVolume& v = o.addComponent<eng::BoxVolume>();
        v.setTrigger(true);
        return v;
    }
    TriggerPoint& triggerPoint(bool forPlayer) {
        eng::BoxVolume& v = area("TriggerPoint");
        TriggerPoint& p = v.object().addComponent<TriggerPoint>();
        p.forPlayer = forPlayer;
        p.fillerImg = ref(make("Filler", &v.object()).addComponent<eng::UiImage>());
        p.actionAfterStopOnTrigger.addListener([this] { ++fired; });
        p.actionAfterLeaveTrigger.addListener([this] { ++left; });
        return p;
    }
    BuildingPort& port() {
        eng::BoxVolume& v = area("BuildingPort");
        BuildingPort& p = v.object().addComponent<BuildingPort>();
        p.actionAfterStopOnPort.addListener([this] { ++fired; });
        p.actionAfterLeavePort.addListener([this] { ++left; });
        return p;
    }
    // The component must sit on an object that has a volume, as those from area() do, because the
    // result is dereferenced unchecked.
    static eng::Volume& volumeOf(eng::Component& c) { return *c.object().getComponent<eng::Volume>(); }
};

TEST_F(WaitingAreaScene, TriggerPointFillsFiresAndOnlyALeaveBeforeThatCounts) {
    TriggerPoint& point = triggerPoint(false);
    eng::Volume& v = volumeOf(point);

    truck->economyEnter(v);
    seconds(0.5);
    EXPECT_NEAR(point.fillerImg->fillAmount, 0.5f, 0.03f); // linear fill over the 1 s wait
    truck->economyExit(v);                                 // left early: the leave event
    EXPECT_EQ(left, 1);
    EXPECT_EQ(fired, 0);
    // Time for the filler to run back to empty after the early leave.
    seconds(0.3);
    EXPECT_NEAR(point.fillerImg->fillAmount, 0, 1e-5f);

    truck->economyEnter(v);
    EXPECT_NEAR(point.fillerImg->fillAmount, 0, 1e-5f); // starts over
    // Just over the 1 s wait, so the action has fired once by the check.
    seconds(1.02);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(point.fillerImg->fillAmount, 1, 1e-5f);
    truck->economyExit(v); // after the preparation completed: nothing fires
    EXPECT_EQ(left, 1);
    EXPECT_NEAR(point.fillerImg->fillAmount, 1, 1e-5f);
}

TEST_F(WaitingAreaScene, TriggerPointForTheCharacterIgnoresTheTruck) {
    TriggerPoint& point = triggerPoint(true);
    eng::Volume& v = volumeOf(point);
    truck->economyEnter(v);
    seconds(1.1);
    truck->economyExit(v);
    // Neither counter ever goes down, so a sum of 0 means that neither event fired.
    EXPECT_EQ(fired + left, 0);

    // The same volume now reports to the character instead of the truck, and the wait runs to its
    // end.
    player->onTriggerEnter(v);
    seconds(1.02);
    EXPECT_EQ(fired, 1);
}

TEST_F(WaitingAreaScene, PortFiresOnceAndItsLeaveEventFollowsEveryVisit) {
    BuildingPort& dock = port();
    eng::Volume& v = volumeOf(dock);

    truck->economyEnter(v);
    seconds(1.02);
    EXPECT_EQ(fired, 1);
    dock.StartPreparing(); // still docked: a second entry starts nothing
    seconds(1.1);
    EXPECT_EQ(fired, 1);
    truck->economyExit(v); // after the wait: the leave event fires
    EXPECT_EQ(left, 1);
    // No visit is open any more, so a second stop must not repeat the leave event.
    dock.StopPreparing();
    EXPECT_EQ(left, 1);

    truck->economyEnter(v);
    seconds(0.5);
    truck->economyExit(v); // during the wait too
    // Runs well past the moment the interrupted wait would have ended, so a wait that had not been
    // cancelled would show as a second fire.
    seconds(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(left, 2);
}

TEST_F(WaitingAreaScene, PortMarkingTweensOnlyWhenTheColourChanges) {
    BuildingPort& dock = port();
    eng::UiSprite& marking = make("Marking", &dock.object()).addComponent<eng::UiSprite>();
    dock.portIndicator = ref(marking);
    dock.normalColor = {1, 1, 1, 1};
    dock.warningColor = {1, 0, 0, 1};
    // The marking already has the normal colour, so asking for normal must start no tween, while
    // the warning colour must.
    marking.color = dock.normalColor;

    dock.ChangePortIndicatorColor_Normal();
    EXPECT_FALSE(eng::tween::isTweening(marking));
    dock.ChangePortIndicatorColor_Warning();
    seconds(0.32);
    EXPECT_TRUE(eng::approxEqual(marking.color, dock.warningColor));
}

} // namespace
} // namespace game::test
