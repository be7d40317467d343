#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace eng {
namespace {

using test::at;
using test::boxDesc;
using test::sphereDesc;

// Events as "+a:b" / "-a:b" with the volumes' user values, in delivery order.
std::vector<std::string> drain(PhysicsWorld& w) {
    std::vector<std::string> out;
    TriggerEvent e;
    while (w.popTriggerEvent(e))
        out.push_back((e.kind == TriggerEventKind::Enter ? "+" : "-") + std::to_string(e.userA) + ":" +
                      std::to_string(e.userB));
    return out;
}

VolumeDesc withUser(VolumeDesc d, std::uint64_t user) {
    d.user = user;
    return d;
}

using Events = std::vector<std::string>;

TEST(Triggers, PassingThroughGivesOneEnterAndOneExit) {
    PhysicsWorld w;
    VolumeId zone = w.addVolume(withUser(boxDesc({2, 2, 2}, 0, true), 1), at({0, 0, 0}));
    VolumeId ball = w.addVolume(withUser(sphereDesc(0.5f), 2), at({-3, 0, 0}));
    Events all;
    for (int i = 0; i <= 60; ++i) {
        w.setPose(ball, at({-3 + 0.1f * i, 0, 0}));
        w.step(0.02f);
        Events e = drain(w);
        all.insert(all.end(), e.begin(), e.end());
        // While inside, the pair is listed on both sides.
        bool inside = std::abs(-3 + 0.1f * i) <= 1.5f;
        EXPECT_EQ(w.partners(zone).size(), inside ? 1u : 0u) << i;
        EXPECT_EQ(w.partners(ball).size(), inside ? 1u : 0u) << i;
    }
    EXPECT_EQ(all, (Events{"+1:2", "-1:2"}));
}

TEST(Triggers, PairNeedsATriggerAndAnyTriggerWillDo) {
    PhysicsWorld w;
    w.addVolume(withUser(boxDesc({2, 2, 2}), 1), at({0, 0, 0}));
    w.addVolume(withUser(boxDesc({2, 2, 2}), 2), at({0.5f, 0, 0}));         // solid on solid: nothing
    w.addVolume(withUser(boxDesc({1, 1, 1}, 0, true), 3), at({20, 0, 0}));  // trigger
    w.addVolume(withUser(sphereDesc(0.5f, 0, true), 4), at({20.5f, 0, 0})); // trigger on trigger
    w.addVolume(withUser(sphereDesc(0.5f, 0, true), 5), at({40, 0, 0}));    // alone
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+3:4"}));
    w.step(0.02f);
    EXPECT_TRUE(drain(w).empty()) << "no repeated enter for a pair that stays";
}

TEST(Triggers, DisableReportsExitAndEnableEntersAgain) {
    PhysicsWorld w;
    VolumeId zone = w.addVolume(withUser(boxDesc({2, 2, 2}, 0, true), 1), at({0, 0, 0}));
    VolumeId a = w.addVolume(withUser(sphereDesc(0.5f), 2), at({0, 0, 0}));
    VolumeId b = w.addVolume(withUser(sphereDesc(0.5f), 3), at({0.2f, 0, 0}));
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+1:2", "+1:3"}));

    w.setEnabled(zone, false); // the zone reports exit to everything it held
    EXPECT_EQ(drain(w), (Events{"-1:2", "-1:3"}));
    w.step(0.02f);
    EXPECT_TRUE(drain(w).empty());
    EXPECT_TRUE(w.partners(a).empty());

    w.setEnabled(zone, true);
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+1:2", "+1:3"}));

    // Off and on again between two steps: the pair ends and begins again, in that order.
    w.setEnabled(b, false);
    w.setEnabled(b, true);
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"-1:3", "+1:3"}));
}

TEST(Triggers, RemovalReportsExitOnceAndCanFlushToTheOwner) {
    PhysicsWorld w;
    VolumeId zone = w.addVolume(withUser(boxDesc({2, 2, 2}, 0, true), 1), at({0, 0, 0}));
    VolumeId a = w.addVolume(withUser(sphereDesc(0.5f), 2), at({0, 0, 0}));
    VolumeId b = w.addVolume(withUser(sphereDesc(0.5f), 3), at({0.2f, 0, 0}));
    w.step(0.02f);
    drain(w);

    w.removeVolume(a);
    EXPECT_FALSE(w.valid(a));
    EXPECT_EQ(drain(w), (Events{"-1:2"}));

    // An undelivered exit of b (from a disable) goes out with b's removal, together with
    // nothing that does not name b.
    w.setEnabled(b, false);
    VolumeId c = w.addVolume(withUser(sphereDesc(0.5f), 4), at({0.1f, 0, 0}));
    w.step(0.02f);
    std::vector<TriggerEvent> flushed;
    w.removeVolume(b, &flushed);
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_EQ(flushed[0].kind, TriggerEventKind::Exit);
    EXPECT_EQ(flushed[0].userB, 3u);
    EXPECT_EQ(drain(w), (Events{"+1:4"}));

    // A slot is reused with a new generation; old ids stay dead.
    VolumeId d = w.addVolume(withUser(sphereDesc(0.5f), 5), at({50, 0, 0}));
    EXPECT_EQ(d.index, b.index);
    EXPECT_FALSE(w.valid(b));
    w.removeVolume(b); // stale id: nothing happens
    EXPECT_TRUE(w.valid(d));
    EXPECT_TRUE(w.valid(c));
    EXPECT_TRUE(w.valid(zone));
}

TEST(Triggers, LayersAndGroupsKeepPairsApart) {
    PhysicsWorld w;
    w.setLayersCollide(3, 4, false);
    w.addVolume(withUser(boxDesc({2, 2, 2}, 3, true), 1), at({0, 0, 0}));
    w.addVolume(withUser(sphereDesc(0.5f, 4), 2), at({0, 0, 0}));
    w.addVolume(withUser(sphereDesc(0.5f, 5), 3), at({0, 0, 0}));
    VolumeDesc g1 = withUser(boxDesc({2, 2, 2}, 0, true), 4), g2 = withUser(sphereDesc(0.5f), 5);
    g1.group = g2.group = 7;
    w.addVolume(g1, at({10, 0, 0}));
    w.addVolume(g2, at({10, 0, 0}));
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+1:3"}));

    // Letting the layers meet again begins the pair at the next step; parting them ends it.
    w.setLayersCollide(3, 4, true);
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+1:2"}));
    w.setLayersCollide(4, 3, false);
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"-1:2"}));
    EXPECT_FALSE(w.layersCollide(3, 4));
    EXPECT_TRUE(w.layersCollide(3, 5));
}

TEST(Triggers, ExitsComeBeforeEntersInAStep) {
    PhysicsWorld w;
    w.addVolume(withUser(boxDesc({2, 2, 2}, 0, true), 1), at({0, 0, 0}));
    w.addVolume(withUser(boxDesc({2, 2, 2}, 0, true), 2), at({4, 0, 0}));
    VolumeId ball = w.addVolume(withUser(sphereDesc(0.5f), 3), at({0, 0, 0}));
    w.step(0.02f);
    drain(w);
    w.setPose(ball, at({4, 0, 0})); // leaves the first zone and enters the second at once
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"-1:3", "+2:3"}));
}

TEST(Triggers, ScaleRotationAndCentreFollowTheObject) {
    PhysicsWorld w;
    VolumeDesc zoneDesc = withUser(boxDesc({1, 1, 1}, 0, true), 1);
    zoneDesc.center = {2, 0, 0};
    VolumeId zone = w.addVolume(zoneDesc, at({0, 0, 0}));
    w.addVolume(withUser(sphereDesc(0.1f), 2), at({0, 0, 4}));
    w.addVolume(withUser(sphereDesc(0.1f), 3), at({2, 0, 0}));
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"+1:3"}));
    // Turning the object by -90° about y carries the centre from +x to +z, and scaling it by 2
    // pushes the centre out to 4, where the other sphere waits.
    w.setPose(zone, at({0, 0, 0}, angleAxis(-90, kUp), Vec3(2)));
    w.step(0.02f);
    EXPECT_EQ(drain(w), (Events{"-1:3", "+1:2"}));
}

} // namespace
} // namespace eng
