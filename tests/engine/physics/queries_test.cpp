/*
 * Checks the world's overlap queries against layer masks, triggers, rotation and size, then feeds
 * the world broken numbers. QueryScene holds one volume for each reason to be found or skipped:
 * layer, trigger or disabled state. The queries run without a step, straight after volumes are
 * added, moved or removed. Box queries take a centre and half extents, and the expected lists name
 * volumes in the order they were added. The last test shows that non-numbers leave poses and pairs
 * as they were and are reported in the log.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace eng {
namespace {

using test::at;
using test::boxDesc;
using test::sphereDesc;

// A layer's mask bit is 1 shifted by its number, so these two select layers 8 and 9.
constexpr std::uint32_t kGround = 1u << 8;
constexpr std::uint32_t kProps = 1u << 9;

// A ground slab on layer 8 (top at y = 0), a crate on layer 9 at x = 5, a trigger pad on
// layer 8 at z = 5 and a disabled slab on layer 8 at x = -5.
struct QueryScene {
    PhysicsWorld w;
    VolumeId ground, crate, pad, off;
    QueryScene() {
        // Covers x and z from -2 to 2, which leaves the hole at x = 3 and keeps the ground clear
        // of the crate and the pad.
        ground = w.addVolume(boxDesc({4, 1, 4}, 8), at({0, -0.5f, 0}));
        crate = w.addVolume(boxDesc({1, 1, 1}, 9), at({5, 0.5f, 0}));
        pad = w.addVolume(boxDesc({2, 0.2f, 2}, 8, true), at({0, 0.1f, 5}));
        VolumeDesc d = boxDesc({2, 1, 2}, 8);
        d.enabled = false;
        off = w.addVolume(d, at({-5, -0.5f, 0}));
    }
};

TEST(Queries, AlignedBoxAgainstMask) {
    QueryScene s;
    // The truck's ground probe: a small box just under the surface.
    EXPECT_TRUE(s.w.checkBox({1, 0, 1}, {0.2f, 0.1f, 0.2f}, kGround));
    EXPECT_FALSE(s.w.checkBox({1, 0, 1}, {0.2f, 0.1f, 0.2f}, kProps));
    EXPECT_FALSE(s.w.checkBox({3, 0, 0}, {0.2f, 0.1f, 0.2f}, kGround)) << "over a hole";
    EXPECT_FALSE(s.w.checkBox({-5, 0, 0}, {0.2f, 0.1f, 0.2f}, kGround)) << "disabled volumes are not there";
    // Half extents of 3 stretch the box from x = -0.5 to 5.5, over the ground's edge at 2 and into
    // the crate, which starts at 4.5.
    EXPECT_EQ(s.w.overlapBox({2.5f, 0, 0}, {3, 1, 1}, kGround | kProps),
              (std::vector<VolumeId>{s.ground, s.crate}));
    EXPECT_TRUE(s.w.overlapBox({2.5f, 0, 0}, {3, 1, 1}, 0).empty());
}

TEST(Queries, TriggersCountUnlessIgnored) {
    QueryScene s;
    // The sphere starts at z = 4.5, well past the ground's edge at z = 2, so the pad is the one
    // thing on layer 8 it can meet.
    EXPECT_EQ(s.w.overlapSphere({0, 0.3f, 5}, 0.5f, kGround), (std::vector<VolumeId>{s.pad}));
    EXPECT_FALSE(s.w.checkSphere({0, 0.3f, 5}, 0.5f, kGround, QueryTriggers::Ignore));
}

TEST(Queries, OrientedBoxUsesItsRotation) {
    QueryScene s;
    // A long thin box beside the crate: turned by 90° it swings onto it.
    Vec3 half{2, 0.2f, 0.2f};
    // Unturned, the box covers z from 1.3 to 1.7 and misses the crate, which ends at z = 0.5;
    // turned, it covers z from -0.5 to 3.5.
    Vec3 centre{5, 0.5f, 1.5f};
    EXPECT_FALSE(s.w.checkOrientedBox(centre, half, Quat(1, 0, 0, 0), kProps));
    EXPECT_TRUE(s.w.checkOrientedBox(centre, half, angleAxis(90, kUp), kProps));
    EXPECT_EQ(s.w.overlapOrientedBox(centre, half, angleAxis(90, kUp), kProps | kGround),
              (std::vector<VolumeId>{s.crate}));
    // A car's overturn box tilted 45° still finds the ground below its corner.
    EXPECT_TRUE(s.w.checkOrientedBox({0, 0.65f, 0}, {0.5f, 0.5f, 0.5f}, angleAxis(45, kForward), kGround));
    // The lowest corner hangs 0.5 * sqrt(2) = 0.707 below the centre: from 0.65 it dips under the
    // surface, from 0.75 it stays 0.043 above.
    EXPECT_FALSE(s.w.checkOrientedBox({0, 0.75f, 0}, {0.5f, 0.5f, 0.5f}, angleAxis(45, kForward), kGround));
}

TEST(Queries, SphereAgainstMask) {
    QueryScene s;
    // The character's ground check: a sphere at the feet.
    EXPECT_TRUE(s.w.checkSphere({0, 0.3f, 0}, 0.4f, kGround));
    // The sphere's lowest point is at y = 0.1 here, against -0.1 in the check before.
    EXPECT_FALSE(s.w.checkSphere({0, 0.5f, 0}, 0.4f, kGround));
    EXPECT_EQ(s.w.overlapSphere({4.2f, 0.5f, 0}, 0.5f, kGround | kProps), (std::vector<VolumeId>{s.crate}));
}

// No step is run between a change and its query, so the world has to answer from its current
// state.
TEST(Queries, SeeMovesAndRemovalsAtOnce) {
    QueryScene s;
    s.w.setPose(s.crate, at({0, 3, 0}));
    EXPECT_TRUE(s.w.checkSphere({0, 3, 0}, 0.1f, kProps));
    s.w.removeVolume(s.crate);
    EXPECT_FALSE(s.w.checkSphere({0, 3, 0}, 0.1f, kProps));
    s.w.setEnabled(s.off, true);
    EXPECT_TRUE(s.w.checkBox({-5, 0, 0}, {0.2f, 0.1f, 0.2f}, kGround));
}

TEST(Queries, LargeVolumesAndLargeQueriesAreFound) {
    PhysicsWorld w;
    VolumeId field = w.addVolume(boxDesc({1000, 1, 1000}), at({0, -0.5f, 0}));
    VolumeId far = w.addVolume(sphereDesc(1), at({400, 0, -300}));
    EXPECT_EQ(w.overlapSphere({-450, 0, 450}, 1, ~0u), (std::vector<VolumeId>{field}));
    EXPECT_EQ(w.overlapBox({0, 0, 0}, {500, 5, 500}, ~0u), (std::vector<VolumeId>{field, far}));
}

} // namespace
} // namespace eng

namespace eng {
namespace {

TEST(BrokenInput, NonNumbersNeverPairCrashOrMove) {
    log::setStderrEnabled(false);
    // Declared before the world, so it is destroyed after it.
    CaptureSink logs;
    PhysicsWorld w;
    test::addGround(w);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VolumeId zone = w.addVolume(boxDesc({2, 2, 2}, 0, true), at({0, 0, 0}));
    VolumeId lost = w.addVolume(sphereDesc(1), at({nan, 0, 0}));
    w.addVolume(boxDesc({-2, 0, 2}), at({0, 0, 0})); // negative and zero sizes are taken as sizes
    w.step(0.02f);
    for (const TriggerEvent& e : w.takeTriggerEvents())
        EXPECT_FALSE(e.a == lost || e.b == lost);
    EXPECT_TRUE(w.partners(lost).empty());
    EXPECT_FALSE(w.checkSphere({nan, nan, nan}, 1, ~0u));
    // The zone reaches down to y = -1, into the ground, and the box of zero height lies inside it
    // at y = 0; the sphere without a position must not be a third partner.
    EXPECT_TRUE(w.partners(zone).size() == 2u) << "the ground and the flat box";

    BodyId b = test::addBoxBody(w, {0, 3, 0}, {1, 1, 1});
    w.addImpulse(b, {nan, 0, 0});
    w.setBodyPose(b, {0, nan, 0}, Quat(1, 0, 0, 0));
    // A pose is taken whole or not at all: the sound position is dropped with the broken rotation,
    // so y stays 3 and not 4.
    w.setBodyPose(b, {0, 4, 0}, Quat(1, nan, 0, 0));
    EXPECT_EQ(w.bodyPosition(b), Vec3(0, 3, 0));
    EXPECT_EQ(w.bodyRotation(b), Quat(1, 0, 0, 0));
    EXPECT_EQ(w.linearVelocity(b), Vec3(0));

    VolumeId mover = w.addVolume(test::capsuleDesc(0.5f, 2), at({5, 1, 0}));
    MoveResult r = w.moveCharacter(mover, {nan, 0, 0});
    EXPECT_EQ(r.position, Vec3(5, 1, 0));

    BodyDesc weightless;
    weightless.mass = 0;
    EXPECT_TRUE(w.valid(w.addBody(weightless)));
    // A time step of zero has to be accepted too.
    w.step(0);
    // The error count is a lower bound but the warning count is exact, so one more warning from
    // any call above fails the test.
    EXPECT_GE(logs.count(LogLevel::Error), 3);
    EXPECT_EQ(logs.count(LogLevel::Warning), 1);
    log::setStderrEnabled(true);
}

} // namespace
} // namespace eng
