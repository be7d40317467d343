#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/truck/truck_fixture.h"

namespace game::test {
namespace {

float headingOf(const eng::Object& o) {
    const eng::Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z) * eng::kRadToDeg;
}

// Driving is in the camera's frame, using the camera's axes as they are: the downward
// tilt shortens the push, and a camera looking straight down only drives sideways.
TEST_F(TruckScene, DrivesRelativeToTheCamera) {
    struct Case {
        const char* name;
        float pitch, yaw, h, v;
        eng::Vec3 perStep; // expected displacement per physics step, in units of speed × step
    };
    const float c60 = std::cos(60 * eng::kDegToRad);
    const Case cases[] = {
        {"level, up", 0, 0, 0, 1, {0, 0, 1}},          {"level, right", 0, 0, 1, 0, {1, 0, 0}},
        {"turned 90, up", 0, 90, 0, 1, {1, 0, 0}},     {"tilted 60 down, up", 60, 0, 0, 1, {0, 0, c60}},
        {"straight down, up", 90, 0, 0, 1, {0, 0, 0}}, {"straight down, right", 90, 0, 1, 0, {1, 0, 0}},
    };
    const float unit = manager->truckMoveSpeed * 0.02f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        truckObject->transform().setPosition(eng::Vec3(0));
        frames(1); // let the physics world see the truck where it now is
        aimCamera(c.pitch, c.yaw);
        setStick(c.h, c.v);
        const int before = counter->steps;
        frames(10);
        const float steps = static_cast<float>(counter->steps - before);
        const eng::Vec3 moved = truckObject->transform().position();
        EXPECT_NEAR(moved.x, c.perStep.x * unit * steps, 1e-3f);
        EXPECT_NEAR(moved.y, 0, 1e-3f); // no vertical motion
        EXPECT_NEAR(moved.z, c.perStep.z * unit * steps, 1e-3f);
        setStick(0, 0);
    }
}

TEST_F(TruckScene, AtRestTheTruckNeitherMovesNorTurnsAndIsNotMoving) {
    truckObject->transform().setEulerAngles(eng::Vec3(0, 30, 0));
    setStick(1, 0);
    frames(3);
    EXPECT_TRUE(movement->moving);
    EXPECT_TRUE(animator->getBool("Moving"));

    setStick(0, 0);
    const eng::Vec3 where = truckObject->transform().position();
    const eng::Quat heading = truckObject->transform().rotation();
    frames(1);
    EXPECT_FALSE(movement->moving);
    EXPECT_FALSE(animator->getBool("Moving"));
    EXPECT_TRUE(eng::approxEqual(truckObject->transform().position(), where));
    EXPECT_LT(eng::angleBetween(truckObject->transform().rotation(), heading), 1e-3f);
}

// Looking straight down, the stick's push away from the camera leaves only rounding noise on
// the ground plane: that counts as no input, so the truck keeps its heading.
TEST_F(TruckScene, ACameraLookingStraightDownLeavesTheHeadingOnAnUpPush) {
    truckObject->transform().setEulerAngles(eng::Vec3(0, 30, 0));
    const eng::Vec3 heading = truckObject->transform().forward();
    aimCamera(90, 0);
    setStick(0, 1);
    frames(5);
    EXPECT_LT(glm::distance(truckObject->transform().forward(), heading), 1e-4f);
    EXPECT_FALSE(movement->moving);
}

// Over a hole, and with the mover switched off, the stick only turns the truck.
TEST_F(TruckScene, WithoutGroundOrMoverTheTruckTurnsInPlace) {
    struct Case {
        const char* name;
        bool groundThere, moverOn;
    };
    for (const Case& c : {Case{"hole", false, true}, Case{"mover off", true, false}}) {
        SCOPED_TRACE(c.name);
        ground->setActive(c.groundThere);
        mover->setEnabled(c.moverOn);
        truckObject->transform().setPosition(eng::Vec3(0));
        truckObject->transform().setRotation(eng::kIdentity);
        frames(1);
        setStick(1, 0);
        frames(1);
        // One step turns by the blend fraction truckRotateSpeed × step of the way.
        const float expected = 90 * manager->truckRotateSpeed * 0.02f;
        EXPECT_NEAR(headingOf(*truckObject), expected, 1.0f);
        frames(60);
        EXPECT_NEAR(headingOf(*truckObject), 90, 0.5f);
        EXPECT_TRUE(eng::approxEqual(truckObject->transform().position(), eng::Vec3(0)));
        EXPECT_FALSE(movement->moving);
        setStick(0, 0);
    }
}

// The ground test box ignores the truck's heading: only its centre follows the probe.
TEST_F(TruckScene, GroundProbeBoxStaysAlignedWithTheWorld) {
    struct Case {
        float edgeDistance; // from the probe's centre to the near edge of the ground
        bool drives;
    };
    probe->transform().setLocalPosition(eng::Vec3(0, 0, 0));
    probe->transform().setLocalScale(eng::Vec3(1, 0.3f, 1));
    truckObject->transform().setEulerAngles(eng::Vec3(0, 45, 0));
    // A narrow slab at the side: a box turned with the truck would reach 1.41 sideways,
    // the world-aligned one only 1.
    for (const Case& c : {Case{1.2f, false}, Case{0.8f, true}}) {
        SCOPED_TRACE(c.edgeDistance);
        ground->transform().setPosition(eng::Vec3(c.edgeDistance + 1, -1.05f, 0));
        ground->getComponent<eng::BoxVolume>()->setSize(eng::Vec3(2, 2, 200));
        truckObject->transform().setPosition(eng::Vec3(0));
        frames(1);
        aimCamera(0, 0);
        setStick(0, -0.01f); // a push straight back, barely turning the truck
        frames(1);
        EXPECT_EQ(truckObject->transform().position().z < -1e-4f, c.drives);
        setStick(0, 0);
        truckObject->transform().setEulerAngles(eng::Vec3(0, 45, 0));
    }
}

// A car that drives into the standing truck ends up under it, and the truck's next move lifts
// it onto the roof, where its nose finds no ground. It must come back down and drive on: off
// the roof's edge, or straight down once the car is gone from under it.
TEST_F(TruckScene, LiftedOntoACarTheTruckComesDownAndDrivesOn) {
    // The town truck's round mover and far-reaching nose.
    mover->setRadius(1.3f);
    mover->setHeight(2.6f);
    mover->setCenter(eng::Vec3(0, 1.35f, 0.3f));
    probe->transform().setLocalPosition(eng::Vec3(0, -0.2f, 3.2f));
    probe->transform().setLocalScale(eng::Vec3(0.6f, 0.3f, 0.6f));
    struct Case {
        const char* name;
        bool carLeaves; // the magnet takes the car from under the truck
    };
    for (const Case& c : {Case{"drives off the roof", false}, Case{"the car goes", true}}) {
        SCOPED_TRACE(c.name);
        truckObject->transform().setPosition(eng::Vec3(0));
        truckObject->transform().setRotation(eng::kIdentity);
        eng::Object& car = scene().createObject("car");
        car.setLayer(kGroundLayer + 1);
        car.transform().setPosition(eng::Vec3(0, 0, 1.2f));
        eng::BoxVolume& body = car.addComponent<eng::BoxVolume>();
        body.setSize(eng::Vec3(1.8f, 1.15f, 3.4f));
        body.setCenter(eng::Vec3(0, 0.64f, 0));
        frames(1);
        aimCamera(0, 0);

        setStick(0, 0.2f); // a nudge forward lifts it onto the roof
        frames(1);
        EXPECT_GT(truckObject->transform().position().y, 1.0f) << "up on the car";
        if (c.carLeaves) {
            setStick(0, 0);
            car.setActive(false);
            seconds(1);
            EXPECT_NEAR(truckObject->transform().position().y, 0, 1e-3f);
        }
        setStick(0, 1);
        seconds(1.5);
        const eng::Vec3 at = truckObject->transform().position();
        EXPECT_NEAR(at.y, 0, 1e-3f) << "back on the ground";
        EXPECT_GT(at.z, 1.2f + 1.7f + 1.3f) << "past the car";
        EXPECT_TRUE(movement->moving);
        setStick(0, 0);
        scene().destroy(car);
        frames(1);
    }
}

// A finished site sets the truck down with its mover off; a car driving through that spot in
// the half second before the mover is back stands inside the truck's upper half. The first move
// pushed the truck out downwards, 1.5 m into the ground, where its nose found no ground and it
// stayed for good (seed 49 beside the third expansion). It keeps its height instead and drives
// on once the car has gone, wherever in its upper half the car stood.
TEST_F(TruckScene, ACarStandingInTheSetDownTruckNeverPushesItIntoTheGround) {
    mover->setRadius(1.3f);
    mover->setHeight(2.6f);
    mover->setCenter(eng::Vec3(0, 1.35f, 0.3f));
    probe->transform().setLocalPosition(eng::Vec3(0, -0.2f, 3.2f));
    probe->transform().setLocalScale(eng::Vec3(0.6f, 0.3f, 0.6f));
    for (const eng::Vec3 carAt :
         {eng::Vec3(0.66f, 1.09f, 0.8f), eng::Vec3(0, 1.6f, 0), eng::Vec3(-0.4f, 1.3f, -0.5f)}) {
        SCOPED_TRACE(testing::Message() << "car at " << carAt.x << ", " << carAt.y << ", " << carAt.z);
        mover->setEnabled(false);
        truckObject->transform().setPosition(eng::Vec3(0));
        truckObject->transform().setRotation(eng::kIdentity);
        eng::Object& car = scene().createObject("car");
        car.setLayer(kGroundLayer + 1);
        car.transform().setPosition(carAt);
        car.transform().setRotation(eng::fromEuler(eng::Vec3(0, 90, 0)));
        eng::BoxVolume& body = car.addComponent<eng::BoxVolume>();
        body.setSize(eng::Vec3(1.8f, 1.15f, 3.4f));
        body.setCenter(eng::Vec3(0, 0.64f, 0));
        frames(1);
        aimCamera(0, 0);
        mover->setEnabled(true);

        setStick(0, 1);
        frames(10);
        EXPECT_GT(truckObject->transform().position().y, -0.05f) << "still on the ground";
        scene().destroy(car);
        seconds(1);
        const eng::Vec3 at = truckObject->transform().position();
        EXPECT_NEAR(at.y, 0, 0.05f);
        EXPECT_GT(glm::length(eng::Vec2(at.x, at.z)), 3.0f) << "drives on";
        setStick(0, 0);
        frames(1);
    }
}

TEST_F(TruckScene, NothingHappensWhileTheCharacterIsOnFoot) {
    frames(1); // the truck boards the player at its start
    truck->controllingByPlayer = false;
    setStick(0, 1);
    frames(5);
    EXPECT_TRUE(eng::approxEqual(truckObject->transform().position(), eng::Vec3(0)));
    EXPECT_LT(eng::angleBetween(truckObject->transform().rotation(), eng::kIdentity), 1e-3f);
    EXPECT_FALSE(movement->moving);
}

} // namespace
} // namespace game::test
