/*
 * Checks how rigid bodies in a PhysicsWorld fall, settle, sleep, slide, bounce, push and wake, by
 * stepping small scenes and comparing the outcome with worked-out physics. Every test builds its
 * own world, so no state passes between them. A body collides through a volume attached to it,
 * either by hand or by way of addBoxBody, and run advances the world at 50 steps to the second.
 * The last test simulates one random pile twice through runPile and compares the two results bit
 * for bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/random.h"
#include "tests/engine/physics/physics_fixture.h"

namespace eng {
namespace {

using test::addBoxBody;
using test::addGround;
using test::at;
using test::boxDesc;
using test::run;
using test::sphereDesc;

float uprightness(Quat q) {
    // 1 when one of the box's axes points straight up.
    Mat3 m = glm::mat3_cast(q);
    // Each matrix column is a box axis in world space, and its y is the cosine of its angle to the
    // vertical. The largest absolute value is taken so that a box may lie on any of its six faces;
    // tipped 45 degrees over one edge it scores about 0.71.
    return std::max({std::abs(m[0].y), std::abs(m[1].y), std::abs(m[2].y)});
}

TEST(Bodies, DroppedBoxComesToRestAndSleeps) {
    PhysicsWorld w;
    addGround(w);
    BodyId box = addBoxBody(w, {0, 3, 0}, {1, 1, 1});
    run(w, 250);
    EXPECT_NEAR(w.bodyPosition(box).y, 0.5f, 0.01f);
    EXPECT_NEAR(w.bodyPosition(box).x, 0.0f, 1e-3f);
    EXPECT_GT(uprightness(w.bodyRotation(box)), 0.9999f);
    EXPECT_TRUE(w.sleeping(box));
    EXPECT_EQ(w.linearVelocity(box), Vec3(0));
}

TEST(Bodies, TumblingShapesSettleOnTheGround) {
    struct Case {
        const char* name;
        Quat rotation;
        bool sphere;
    };
    const Case cases[] = {
        {"box on an edge", angleAxis(40, kForward) * angleAxis(25, kRight), false},
        {"box on a corner", angleAxis(45, kForward) * angleAxis(35, kRight), false},
        {"sphere", Quat(1, 0, 0, 0), true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        addGround(w);
        BodyDesc bd;
        bd.position = {0, 2, 0};
        bd.rotation = c.rotation;
        BodyId b = w.addBody(bd);
        // The volume is created at the body's own pose, so the last check of the loop can expect
        // the two positions to coincide.
        VolumeId v =
            w.addVolume(c.sphere ? sphereDesc(0.5f) : boxDesc({1, 1, 1}), at(bd.position, c.rotation));
        w.attachVolume(v, b);
        run(w, 500);
        EXPECT_NEAR(w.bodyPosition(b).y, 0.5f, 0.015f) << c.name;
        if (!c.sphere) {
            EXPECT_GT(uprightness(w.bodyRotation(b)), 0.999f) << c.name;
        }
        // A shape may still be creeping or rolling after 10 s, so a speed below 0.2 passes as well
        // as sleep.
        EXPECT_TRUE(w.sleeping(b) || glm::length(w.linearVelocity(b)) < 0.2f) << c.name;
        // The volume went along with the body.
        EXPECT_NEAR(glm::length(w.pose(v).position - w.bodyPosition(b)), 0.0f, 1e-5f) << c.name;
    }
}

TEST(Bodies, StackOfThreeStaysStacked) {
    PhysicsWorld w;
    addGround(w);
    std::vector<BodyId> stack;
    // The centres start at 0.5, 1.51 and 2.52, leaving gaps of 0.01 that close as the stack
    // settles to 0.5, 1.5 and 2.5.
    for (int i = 0; i < 3; ++i)
        stack.push_back(addBoxBody(w, {0, 0.5f + 1.0f * i + 0.01f * i, 0}, {1, 1, 1}));
    run(w, 300);
    for (int i = 0; i < 3; ++i) {
        Vec3 p = w.bodyPosition(stack[i]);
        EXPECT_NEAR(p.y, 0.5f + i, 0.03f) << i;
        EXPECT_NEAR(p.x, 0, 0.02f) << i;
        EXPECT_NEAR(p.z, 0, 0.02f) << i;
        EXPECT_TRUE(w.sleeping(stack[i])) << i;
    }
}

TEST(Bodies, ImpulseChangesVelocityByImpulseOverMass) {
    PhysicsWorld w;
    w.setGravity(Vec3(0));
    BodyId b = addBoxBody(w, {0, 10, 0}, {1, 1, 1}, 2.0f);
    w.addImpulse(b, {4, 6, 0});
    // (4, 6, 0) / 2 = (2, 3, 0). With gravity off this velocity holds, so one second takes y from
    // 10 to 13.
    EXPECT_EQ(w.linearVelocity(b), Vec3(2, 3, 0));
    run(w, 50); // one second
    EXPECT_NEAR(w.bodyPosition(b).x, 2.0f, 1e-4f);
    EXPECT_NEAR(w.bodyPosition(b).y, 13.0f, 1e-4f);

    // Off the centre it also spins: a unit cube of mass 2 has inertia 2/6 about every axis.
    BodyId c = addBoxBody(w, {5, 10, 0}, {1, 1, 1}, 2.0f);
    w.addImpulseAtPoint(c, {0, 0, 1}, {5.5f, 10, 0});
    // The arm from the centre is (0.5, 0, 0) and its cross product with the impulse is (0, -0.5,
    // 0); divided by the inertia 2/6 that gives -1.5.
    EXPECT_NEAR(w.angularVelocity(c).y, -1.5f, 1e-4f);
    EXPECT_NEAR(w.linearVelocity(c).z, 0.5f, 1e-6f);
}

TEST(Bodies, ImpulseWakesASleepingBodyAndLaunchesIt) {
    PhysicsWorld w;
    addGround(w);
    BodyId b = addBoxBody(w, {0, 0.5f, 0}, {1, 1, 1});
    run(w, 100);
    ASSERT_TRUE(w.sleeping(b));
    // Upward and forward, as a ramp jump or a hit does.
    w.addImpulse(b, {0, 5, 3});
    EXPECT_FALSE(w.sleeping(b));
    float peak = 0;
    for (int i = 0; i < 100; ++i) {
        w.step(0.02f);
        peak = std::max(peak, w.bodyPosition(b).y);
    }
    // The rise is v² / (2 g) = 25 / 19.62 = 1.27 above the resting centre. This takes the impulse
    // of 5 as 5 m/s, so it relies on a box mass of 1.
    EXPECT_NEAR(peak, 0.5f + 25.0f / (2 * 9.81f), 0.1f);
    EXPECT_GT(w.bodyPosition(b).z, 2.0f);
}

TEST(Bodies, FrictionStopsASlidingBox) {
    PhysicsWorld w;
    addGround(w);
    BodyId b = addBoxBody(w, {0, 0.5f, 0}, {1, 1, 1});
    w.setLinearVelocity(b, {5, 0, 0});
    run(w, 200);
    // Friction 0.6 on 0.6: the box stops after v² / (2 μ g) = 2.12.
    EXPECT_NEAR(w.bodyPosition(b).x, 25.0f / (2 * 0.6f * 9.81f), 0.25f);
    EXPECT_NEAR(w.bodyPosition(b).y, 0.5f, 0.01f);
}

TEST(Bodies, RestitutionBounces) {
    PhysicsWorld w;
    addGround(w);
    BodyDesc bd;
    bd.position = {0, 3, 0};
    BodyId b = w.addBody(bd);
    VolumeDesc d = sphereDesc(0.5f);
    d.restitution = 1.0f;
    VolumeId v = w.addVolume(d, at(bd.position));
    w.attachVolume(v, b);
    float lowest = 10, highAfter = 0;
    bool bounced = false;
    for (int i = 0; i < 120; ++i) {
        w.step(0.02f);
        float y = w.bodyPosition(b).y;
        lowest = std::min(lowest, y);
        if (w.linearVelocity(b).y > 0) bounced = true;
        // Heights count only once the ball has moved upward; otherwise the starting height of 3
        // would pass for the rebound.
        if (bounced) highAfter = std::max(highAfter, y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(lowest, 0.4f);
    // Restitution 1 on 0 averages to 0.5: the 7 m/s impact returns at 3.5 m/s, 0.62 up.
    EXPECT_NEAR(highAfter, 0.5f + 0.62f, 0.1f);
}

TEST(Bodies, MovingBodyPushesAnotherAndWakesIt) {
    PhysicsWorld w;
    addGround(w);
    BodyId target = addBoxBody(w, {3, 0.5f, 0}, {1, 1, 1});
    run(w, 100);
    ASSERT_TRUE(w.sleeping(target));
    BodyId ram = addBoxBody(w, {0, 0.5f, 0}, {1, 1, 1}, 4.0f);
    w.setLinearVelocity(ram, {10, 0, 0});
    run(w, 100);
    EXPECT_GT(w.bodyPosition(target).x, 5.0f);
    // Touching unit cubes have their centres 1 apart, so 0.95 allows for a slight overlap in the
    // contact.
    EXPECT_LT(w.bodyPosition(ram).x, w.bodyPosition(target).x - 0.95f)
        << "they never pass through each other";
}

TEST(Bodies, RemovedSupportWakesSleepersAndTheyFall) {
    PhysicsWorld w;
    VolumeId ground = addGround(w, 5);
    BodyId b = addBoxBody(w, {0, 0.5f, 0}, {1, 1, 1});
    run(w, 100);
    ASSERT_TRUE(w.sleeping(b));
    w.removeVolume(ground);
    // Half a second of free fall is about 1.2, from 0.5 to roughly -0.7. A body left asleep would
    // still hang at 0.5.
    run(w, 25);
    EXPECT_LT(w.bodyPosition(b).y, -0.5f);
}

TEST(Bodies, LayerMatrixLetsBodiesFallThrough) {
    PhysicsWorld w;
    addGround(w, 50, 2);
    w.setLayersCollide(0, 2, false);
    BodyId b = addBoxBody(w, {0, 1, 0}, {1, 1, 1});
    run(w, 50);
    // With the layer pair 0 and 2 switched off nothing holds the box: one second drops it about
    // 4.9, from 1 to near -3.9.
    EXPECT_LT(w.bodyPosition(b).y, -2.0f);
}

TEST(Bodies, KinematicBodyFollowsItsPoseMeetsTriggersAndPushes) {
    PhysicsWorld w;
    addGround(w);
    VolumeDesc zone = boxDesc({2, 2, 2}, 0, true);
    zone.user = 1;
    w.addVolume(zone, at({4, 1, 0}));
    BodyId crate = addBoxBody(w, {8, 0.5f, 0}, {1, 1, 1});

    BodyDesc kd;
    kd.kinematic = true;
    kd.position = {0, 0.5f, 0};
    kd.user = 2;
    BodyId mover = w.addBody(kd);
    VolumeDesc vd = boxDesc({1, 1, 1});
    vd.user = 2;
    VolumeId mv = w.addVolume(vd, at(kd.position));
    w.attachVolume(mv, mover);

    int enters = 0, exits = 0;
    for (int i = 1; i <= 100; ++i) {
        w.setBodyPose(mover, {0.1f * i, 0.5f, 0}, Quat(1, 0, 0, 0)); // as a tween would move it
        w.step(0.02f);
        for (const TriggerEvent& e : w.takeTriggerEvents()) {
            if (e.userA != 1 && e.userB != 1) continue;
            // The zone and the mover may come in either order in an event, so both users are
            // looked at.
            if (e.userA == 2 || e.userB == 2) (e.kind == TriggerEventKind::Enter ? enters : exits)++;
        }
    }
    // The zone spans x from 3 to 5 and the mover is 1 wide, so they overlap from about x = 2.5 to
    // 5.5, well inside the mover's path to 10.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_NEAR(w.bodyPosition(mover).y, 0.5f, 1e-6f) << "kinematic bodies do not fall";
    EXPECT_NEAR(w.bodyPosition(mover).x, 10.0f, 1e-5f);
    EXPECT_GT(w.bodyPosition(crate).x, 10.4f) << "the crate was pushed ahead";
}

TEST(Bodies, RemovingABodyLeavesItsVolumesWhereTheyAre) {
    PhysicsWorld w;
    addGround(w);
    VolumeId v;
    BodyId b = addBoxBody(w, {0, 2, 0}, {1, 1, 1}, 1, Quat(1, 0, 0, 0), &v);
    // After 0.4 s the box is about 0.8 lower and still in the air, so a volume that went on moving
    // without its body would show.
    run(w, 20);
    Vec3 where = w.pose(v).position;
    w.removeBody(b);
    EXPECT_FALSE(w.valid(b));
    EXPECT_FALSE(w.bodyOf(v));
    run(w, 20);
    EXPECT_EQ(w.pose(v).position, where);
    // A new body may reuse the slot; the old id stays dead.
    BodyId c = addBoxBody(w, {5, 2, 0}, {1, 1, 1});
    EXPECT_EQ(c.index, b.index);
    // The slot now belongs to c, so an id matched by index alone would send this impulse to the
    // wrong body.
    w.addImpulse(b, {0, 100, 0});
    EXPECT_EQ(w.linearVelocity(c), Vec3(0));
}

// A pile of boxes and balls dropped from random places onto the ground and each other,
// with a trigger zone catching some of them.
struct PileRun {
    // Seven values per body in order of creation: position x, y, z, then rotation w, x, y, z.
    std::vector<float> numbers;
    std::vector<int> events;
};

PileRun runPile(std::uint64_t seed) {
    PhysicsWorld w;
    addGround(w);
    VolumeDesc zone = boxDesc({3, 2, 3}, 0, true);
    zone.user = 1000;
    w.addVolume(zone, at({0, 1, 0}));
    Random rng(seed);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 40; ++i) {
        BodyDesc bd;
        bd.position = {rng.range(-3.0f, 3.0f), rng.range(1.0f, 8.0f), rng.range(-3.0f, 3.0f)};
        bd.rotation = glm::normalize(Quat(rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f),
                                          rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)));
        bd.mass = rng.range(0.5f, 3.0f);
        BodyId b = w.addBody(bd);
        // Items 0, 3, 6 and so on are balls, the rest boxes; the test's final loop relies on the
        // same rule to tell them apart.
        VolumeDesc d = (i % 3 == 0)
                           ? sphereDesc(rng.range(0.3f, 0.6f))
                           : boxDesc({rng.range(0.4f, 1.2f), rng.range(0.4f, 1.2f), rng.range(0.4f, 1.2f)});
        d.user = std::uint64_t(i);
        w.attachVolume(w.addVolume(d, at(bd.position, bd.rotation)), b);
        bodies.push_back(b);
    }
    PileRun out;
    for (int s = 0; s < 1000; ++s) {
        if (s == 300) w.addImpulse(bodies[5], {3, 8, -2});
        w.step(0.02f);
        // Kind and both users are packed into one number: item 5 as userA with the zone as userB
        // adds 5 * 1000 + 1000 = 6000 to the kind's share.
        for (const TriggerEvent& e : w.takeTriggerEvents())
            out.events.push_back(int(e.kind) * 100000 + int(e.userA) * 1000 + int(e.userB));
    }
    for (BodyId b : bodies) {
        Vec3 p = w.bodyPosition(b);
        Quat q = w.bodyRotation(b);
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            out.numbers.push_back(f);
    }
    return out;
}

TEST(Bodies, SameSceneAndSeedGiveBitIdenticalResults) {
    PileRun a = runPile(7), b = runPile(7), c = runPile(8);
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    // Comparing bytes is stricter than comparing floats: even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(a.numbers.data(), b.numbers.data(), a.numbers.size() * sizeof(float)), 0);
    EXPECT_EQ(a.events, b.events);
    // Two empty lists would also be equal, so the match above means something only if events
    // occurred.
    EXPECT_FALSE(a.events.empty());
    EXPECT_NE(std::memcmp(a.numbers.data(), c.numbers.data(), a.numbers.size() * sizeof(float)), 0);
    // Nothing fell through the ground, and no box flew off (balls may roll away).
    for (std::size_t i = 0; i < a.numbers.size(); i += 7) {
        // The smallest box has a half size of 0.2 and the smallest ball a radius of 0.3, so a
        // centre below 0.1 means the shape has sunk into the ground.
        EXPECT_GT(a.numbers[i + 1], 0.1f) << i / 7;
        if ((i / 7) % 3 != 0) {
            EXPECT_LT(std::abs(a.numbers[i]), 15.0f) << i / 7;
            EXPECT_LT(std::abs(a.numbers[i + 2]), 15.0f) << i / 7;
        }
    }
}

} // namespace
} // namespace eng
