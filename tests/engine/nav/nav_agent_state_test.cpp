#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/nav_agent_state.h"
#include "engine/nav/road_mesh.h"
#include "tests/engine/nav/nav_fixtures.h"

using namespace eng;
using navtest::build;

namespace {

constexpr float kDt = 1.0f / 60;

// Steps until the agent is within its stopping distance (or the time runs out); returns the seconds used.
float runUntilArrived(NavAgentState& a, const NavMesh& m, float limit = 60) {
    float t = 0;
    while (t < limit && a.remainingDistance() > a.settings.stoppingDistance) {
        a.step(m, kDt);
        t += kDt;
    }
    return t;
}

} // namespace

TEST(NavAgent, ArrivesWithinTheStoppingDistanceAndStays) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    for (float stopping : {0.0f, 0.5f, 3.0f}) {
        NavAgentState a;
        a.settings.speed = 5;
        a.settings.stoppingDistance = stopping;
        ASSERT_TRUE(a.enable(m, {10, 0, -4}));
        ASSERT_TRUE(a.setDestination(m, q, {10, 0, 24}));
        EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
        const float length = a.remainingDistance();
        EXPECT_GT(length, 40);
        // Braking: half a metre before the stop it is well below cruising speed.
        float t = 0;
        for (; t < 60 && a.remainingDistance() - stopping > 0.5f; t += kDt)
            a.step(m, kDt);
        EXPECT_LT(glm::length(a.velocity()), 0.8f * a.settings.speed) << "stopping " << stopping;
        t += runUntilArrived(a, m);
        EXPECT_LE(a.remainingDistance(), stopping + 1e-4f) << "stopping " << stopping;
        // Braking stops it at the stopping distance, not well short of it.
        EXPECT_GE(a.remainingDistance(), stopping - 0.05f) << "stopping " << stopping;
        // At 5 m/s with a short speed-up and braking, not much more than length / speed.
        EXPECT_LT(t, (length - stopping) / 5 + 2) << "stopping " << stopping;
        Vec3 there = a.position();
        for (int i = 0; i < 30; ++i)
            a.step(m, kDt);
        EXPECT_EQ(a.position(), there);
        EXPECT_EQ(a.velocity(), kZero3);
        EXPECT_TRUE(a.hasPath());
    }
}

TEST(NavAgent, StaysOnTheRoadAndFacesTheWayItGoes) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavAgentState a;
    a.settings.speed = 6;
    a.settings.angularSpeed = 0; // turns at once, so the facing can be checked every step
    ASSERT_TRUE(a.enable(m, {10, 0, -4}));
    ASSERT_TRUE(a.setDestination(m, q, {10, 0, 24}));
    float prev = a.remainingDistance();
    for (int i = 0; i < 60 * 20 && a.remainingDistance() > 0; ++i) {
        a.step(m, kDt);
        ASSERT_GE(m.locate(a.position()), 0) << "step " << i;
        EXPECT_LE(a.remainingDistance(), prev + 1e-4f) << "step " << i;
        prev = a.remainingDistance();
        Vec3 v = a.velocity();
        if (glm::length(v) > 0.1f) {
            Vec3 facing = a.rotation() * kForward;
            EXPECT_GT(glm::dot(glm::normalize(Vec3(v.x, 0, v.z)), facing), 0.999f) << "step " << i;
        }
    }
    EXPECT_FLOAT_EQ(a.remainingDistance(), 0);
    EXPECT_NEAR(glm::distance(a.position(), Vec3(10, 0, 24)), 0, 1e-3f);
}

TEST(NavAgent, TurnsNoFasterThanItsAngularSpeed) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavAgentState a;
    a.settings.angularSpeed = 90;
    // Facing back (-z) while the way ahead is +x along the south road.
    Quat back = angleAxis(180, kUp);
    ASSERT_TRUE(a.enable(m, {2, 0, -4}, back));
    ASSERT_TRUE(a.setDestination(m, q, {18, 0, -4}));
    a.step(m, 0.1f);
    EXPECT_NEAR(angleBetween(back, a.rotation()), 9, 1e-2f);
    for (int i = 0; i < 20; ++i)
        a.step(m, 0.1f);
    EXPECT_NEAR(angleBetween(lookRotation(kRight), a.rotation()), 0, 1e-2f);
}

TEST(NavAgent, DisabledAgentsDoNotMoveAndForgetTheirPath) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavAgentState a;
    ASSERT_TRUE(a.enable(m, {10, 0, -4}));
    ASSERT_TRUE(a.setDestination(m, q, {10, 0, 24}));
    for (int i = 0; i < 30; ++i)
        a.step(m, kDt);
    a.disable();
    Vec3 held = a.position();
    for (int i = 0; i < 120; ++i)
        a.step(m, kDt);
    EXPECT_EQ(a.position(), held);
    EXPECT_FALSE(a.hasPath());
    EXPECT_FLOAT_EQ(a.remainingDistance(), 0);
    EXPECT_FALSE(a.setDestination(m, q, {10, 0, 24}));
    // An agent that was never enabled does nothing either.
    NavAgentState idle;
    EXPECT_FALSE(idle.setDestination(m, q, {10, 0, 24}));
    idle.step(m, kDt);
    EXPECT_EQ(idle.position(), kZero3);
}

TEST(NavAgent, SnapsOntoTheMeshWhenEnabled) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    struct Case {
        Vec3 at;
        bool placed;
        Vec3 expected;
    } cases[] = {
        {{4, 0, -4}, true, {4, 0, -4}},      // on the road
        {{4, 1.5f, -4}, true, {4, 0, -4}},   // knocked up into the air
        {{10, 0, 3}, true, {10, 0, 0}},      // shoved onto the block's edge
        {{-14, 0, 10}, true, {-8, 0, 10}},   // out on the grass, within the place distance
        {{-30, 0, 10}, false, {-30, 0, 10}}, // too far: stays put, off the mesh
    };
    for (const Case& c : cases) {
        NavAgentState a;
        EXPECT_EQ(a.enable(m, c.at), c.placed);
        EXPECT_TRUE(a.enabled());
        EXPECT_EQ(a.onMesh(), c.placed);
        EXPECT_NEAR(glm::distance(a.position(), c.expected), 0, 1e-4f);
        EXPECT_EQ(a.setDestination(m, q, {10, 0, 24}), c.placed);
        a.step(m, kDt);
        if (!c.placed) {
            EXPECT_EQ(a.position(), c.at);
        }
    }
}

TEST(NavAgent, HeadsForTheNearestRoadPointOfAnOffRoadTarget) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavAgentState a;
    ASSERT_TRUE(a.enable(m, {10, 0, 24}));
    // Inside the block: 9 from the north road, 10 from the sides, 11 from the south road.
    ASSERT_TRUE(a.setDestination(m, q, {10, 0, 11}));
    EXPECT_NEAR(a.destination().z, 20, 1e-3f);
    EXPECT_NEAR(a.remainingDistance(), 4, 1e-3f);
    EXPECT_FALSE(a.setDestination(m, q, {std::nanf(""), 0, 0}));
}

TEST(NavAgent, NoPathMeansNoDistanceLeft) {
    // A car's wander logic picks a new target when the remaining distance is within the stopping
    // distance; a freshly enabled agent must ask for one at once.
    NavMesh m = navtest::loopMesh();
    NavAgentState a;
    a.settings.stoppingDistance = 0;
    ASSERT_TRUE(a.enable(m, {4, 0, -4}));
    EXPECT_FALSE(a.hasPath());
    EXPECT_LE(a.remainingDistance(), a.settings.stoppingDistance);
    EXPECT_TRUE(a.corners().empty());
}

TEST(NavAgent, WarpKeepsTheDestinationAndANewMeshDropsThePath) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavAgentState a;
    ASSERT_TRUE(a.enable(m, {10, 0, -4}));
    ASSERT_TRUE(a.setDestination(m, q, {10, 0, 24}));
    ASSERT_TRUE(a.warp(m, q, {-4, 0, 20}));
    EXPECT_TRUE(a.hasPath());
    EXPECT_NEAR(a.remainingDistance(), std::hypot(14.0f, 4.0f), 1e-3f);

    NavMesh other = navtest::loopMesh();
    a.step(other, kDt);
    EXPECT_FALSE(a.hasPath());
    EXPECT_TRUE(a.onMesh());
    EXPECT_TRUE(a.setDestination(other, q, {10, 0, -4}));
}

TEST(NavAgent, SameStartsGiveTheSameWalk) {
    NavMesh m = build(roadLoopGrid({0, 0}, 3, 3, {30, 30}, 8));
    NavQuery q1, q2;
    NavAgentState a, b;
    for (NavAgentState* s : {&a, &b}) {
        s->settings.speed = 7;
        s->settings.acceleration = 4;
        s->settings.stoppingDistance = 1;
        s->enable(m, {2, 0, -3});
    }
    a.setDestination(m, q1, {150, 0, 140});
    b.setDestination(m, q2, {150, 0, 140});
    for (int i = 0; i < 600; ++i) {
        a.step(m, kDt);
        b.step(m, kDt);
    }
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.rotation(), b.rotation());
    EXPECT_EQ(a.remainingDistance(), b.remainingDistance());
}
