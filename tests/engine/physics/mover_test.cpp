/*
 * Moves a capsule through small scenes with moveCharacter and checks where it stops against walls,
 * corners, slopes, triggers and ignored volumes. All but the slope test start from MoverScene,
 * which owns a fresh world with ground, wall and mover. A move changes the mover's pose at once,
 * without a world step; trigger events need a step and are then drained with takeTriggerEvents.
 * Expected stopping places are an obstacle's face less the capsule's radius.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace eng {
namespace {

using test::at;
using test::boxDesc;
using test::capsuleDesc;

// Ground with its top at y = 0, a wall whose face is the plane z = 2, and a capsule mover
// (radius 0.5, height 2) standing on the ground at the origin.
struct MoverScene {
    PhysicsWorld w;
    VolumeId mover;
    MoverScene() {
        test::addGround(w);
        w.addVolume(boxDesc({40, 2, 1}), at({0, 1, 2.5f}));
        mover = w.addVolume(capsuleDesc(0.5f, 2), at({0, 1, 0}));
    }
    // Reads the end position from the world, not from the result, so a test can compare the two;
    // `last` gets just the final call's result.
    Vec3 walk(Vec3 perStep, int steps, MoveResult* last = nullptr) {
        MoveResult r;
        for (int i = 0; i < steps; ++i)
            r = w.moveCharacter(mover, perStep);
        if (last) *last = r;
        return w.pose(mover).position;
    }
};

TEST(Mover, SlidesAlongAWall) {
    MoverScene s;
    MoveResult last;
    // 50 steps of 0.1 would reach 5 on both axes; the wall's face stops z at 2 - 0.5 = 1.5.
    Vec3 p = s.walk({0.1f, 0, 0.1f}, 50, &last);
    EXPECT_NEAR(p.z, 1.5f, 2e-3f) << "held off the wall by its radius";
    EXPECT_NEAR(p.x, 5.0f, 1e-3f) << "the part along the wall is kept";
    EXPECT_NEAR(p.y, 1.0f, 1e-3f) << "no vertical motion on flat ground";
    EXPECT_TRUE(last.sides);
    EXPECT_EQ(last.position, p);
}

TEST(Mover, IsBlockedInACorner) {
    MoverScene s;
    // A second wall with its face at x = 2, so x and z both stop at 1.5.
    s.w.addVolume(boxDesc({1, 2, 40}), at({2.5f, 1, 0}));
    Vec3 p = s.walk({0.1f, 0, 0.1f}, 60);
    EXPECT_NEAR(p.x, 1.5f, 2e-3f);
    EXPECT_NEAR(p.z, 1.5f, 2e-3f);
    Vec3 again = s.walk({0.1f, 0, 0.1f}, 20);
    EXPECT_NEAR(glm::length(again - p), 0.0f, 2e-3f) << "pushing on into the corner gets nowhere";
}

TEST(Mover, PassesTriggersButItsVolumeMeetsThem) {
    MoverScene s;
    VolumeDesc pad = boxDesc({2, 2, 2}, 0, true);
    pad.user = 9;
    s.w.addVolume(pad, at({3, 1, 0}));
    // The pad's underside lies on the ground at y = 0, and touching counts as overlap, so this
    // pair's enter is drained before counting starts.
    s.w.step(0.02f);
    s.w.takeTriggerEvents();
    int enters = 0, exits = 0;
    for (int i = 0; i < 60; ++i) {
        s.w.moveCharacter(s.mover, {0.1f, 0, 0});
        // Stepping after every move lets the world see the mover inside the pad, which spans x = 2
        // to 4, on its way to x = 6.
        s.w.step(0.02f);
        for (const TriggerEvent& e : s.w.takeTriggerEvents()) {
            EXPECT_TRUE(e.userA == 9 || e.userB == 9);
            (e.kind == TriggerEventKind::Enter ? enters : exits)++;
        }
    }
    EXPECT_NEAR(s.w.pose(s.mover).position.x, 6.0f, 1e-3f);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST(Mover, DisabledMoverStaysPut) {
    MoverScene s;
    s.w.setEnabled(s.mover, false);
    MoveResult r = s.w.moveCharacter(s.mover, {1, 0, 0});
    EXPECT_EQ(r.position, Vec3(0, 1, 0));
    EXPECT_EQ(s.w.pose(s.mover).position, Vec3(0, 1, 0));
    // Disabled, it blocks nothing either.
    EXPECT_FALSE(s.w.checkSphere({0, 1, 0}, 0.1f, ~0u));
}

TEST(Mover, ThinWallStopsAFastMove) {
    MoverScene s;
    s.w.addVolume(boxDesc({0.1f, 2, 4}), at({2, 1, 0}));
    // The wall's near face is at 1.95, so the mover stops at 1.45; testing just the end point x =
    // 4 would miss the wall.
    MoveResult r = s.w.moveCharacter(s.mover, {4, 0, 0});
    EXPECT_NEAR(r.position.x, 1.45f, 2e-3f);
}

TEST(Mover, AHugeMoveIsCutIntoTheLargestNumberOfPieces) {
    MoverScene s;
    // The move fits in a float but its square does not, so a plain squared length would overflow
    // to infinity.
    MoveResult r = s.w.moveCharacter(s.mover, {0, 0, -1e30f});
    EXPECT_TRUE(isFinite(r.position));
    EXPECT_LT(r.position.z, -1e29f);
}

TEST(Mover, ClimbsGentleSlopesAndNotSteepOnes) {
    for (float degrees : {20.0f, 60.0f}) {
        PhysicsWorld w;
        test::addGround(w);
        // A slab tilted about z, rising towards +x, its surface through (2, 0, 0).
        Quat tilt = angleAxis(degrees, kForward);
        // The slab's lower edge lies at (2, 0, 0), half its length of 8 before its centre. At 60
        // degrees the capsule touches it near x = 2 - 0.5 / tan 60 = 1.71, below the 2.5 allowed.
        w.addVolume(boxDesc({8, 1, 8}),
                    at(Vec3(2 + 4 * std::cos(degrees * kDegToRad), 0, 0) + tilt * Vec3(0, -0.5f, 0) +
                           Vec3(0, 4 * std::sin(degrees * kDegToRad), 0),
                       tilt));
        VolumeId mover = w.addVolume(capsuleDesc(0.5f, 2), at({0, 1, 0}));
        for (int i = 0; i < 40; ++i)
            w.moveCharacter(mover, {0.1f, 0, 0});
        Vec3 p = w.pose(mover).position;
        if (degrees < 45) {
            EXPECT_GT(p.y, 1.5f) << degrees;
            EXPECT_GT(p.x, 3.0f) << degrees;
        } else {
            EXPECT_LT(p.x, 2.5f) << degrees;
        }
    }
}

TEST(Mover, IgnoreRuleLetsItThroughChosenVolumes) {
    MoverScene s;
    VolumeDesc own = boxDesc({1, 2, 1});
    own.user = 42;
    s.w.addVolume(own, at({1.5f, 1, 0}));
    MoverSettings settings;
    settings.ignore = [](VolumeId, std::uint64_t user) { return user == 42; };
    for (int i = 0; i < 30; ++i)
        s.w.moveCharacter(s.mover, {0.1f, 0, 0}, settings);
    EXPECT_NEAR(s.w.pose(s.mover).position.x, 3.0f, 1e-3f);
    // The rule belongs to a single call. Without it the way back ends at the box's far face, 2 +
    // 0.5 = 2.5.
    for (int i = 0; i < 30; ++i)
        s.w.moveCharacter(s.mover, {-0.1f, 0, 0});
    EXPECT_NEAR(s.w.pose(s.mover).position.x, 2.5f, 2e-3f) << "without the rule the box blocks";
}

} // namespace
} // namespace eng
