/*
 * Feeds the truck its trigger contacts by hand, calling onTriggerEnter with a chosen volume, then
 * steps frames and checks what the contact did to the car, the truck and the scene. The side-part
 * tests need the car rammed before the contact, or nothing comes loose. The ramp tests follow one
 * jump from take-off, where driving is switched off and the truck gets a rigid body, to the moment
 * driving is given back: on the landing volume, at rest on the ground, or set down at the far
 * landing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/character_mover.h"
#include "game/traffic/ramp.h"
#include "tests/game/traffic/traffic_fixture.h"

namespace game::test {
namespace {

// A car with one loose door on its left: car / parts / door / left side volume.
struct Door {
    // These are plain pointers into the scene. Once the door is destroyed, door and body dangle;
    // side and sideVolume stay usable only because the contact has detached them from the door.
    eng::Object* door = nullptr;
    eng::RigidBody* body = nullptr;
    eng::Object* side = nullptr;
    eng::BoxVolume* sideVolume = nullptr;
};

Door addLeftDoor(TrafficScene& s, CarRig& rig) {
    Door d;
    eng::Object& parts = s.child("parts", *rig.object);
    d.door = &s.child("door", parts, eng::Vec3(-0.5f, 0, 0));
    d.body = &d.door->addComponent<eng::RigidBody>();
    d.body->isKinematic = true;
    d.side = &s.child("leftVolume", *d.door);
    // Half size, so that a scale of 1 after the contact shows a real reset and not the starting
    // value.
    d.side->transform().setLocalScale(eng::Vec3(0.5f));
    d.side->setTag("CarLeft");
    d.sideVolume = &d.side->addComponent<eng::BoxVolume>();
    d.sideVolume->setTrigger(true);
    d.side->addComponent<CarPart>().car = eng::Ref<Car>(rig.car);
    rig.car->leftParts = {eng::Ref<eng::Object>(d.door)};
    return d;
}

TEST_F(TrafficScene, SidePartOfAnUnsmashedCarStaysPut) {
    CarRig rig = makeCar(3);
    Door d = addLeftDoor(*this, rig);
    frames(1);
    // Set by hand, so the check after the contact does not depend on what the frame did to the
    // flag.
    rig.wandering->canDrive = true;
    truck->onTriggerEnter(*d.sideVolume);
    EXPECT_TRUE(rig.wandering->canDrive);
    EXPECT_TRUE(d.body->isKinematic);
    EXPECT_EQ(d.side->transform().parent(), &d.door->transform());
    // Longer than a smashed car's door lasts, so a delayed removal would show up here too.
    seconds(4.5);
    EXPECT_FALSE(d.door->destroyed());
}

TEST_F(TrafficScene, SidePartOfASmashedCarFliesOffAndSinks) {
    manager->forcePowerZevitCarParts = 2;
    CarRig rig = makeCar(3);
    Door d = addLeftDoor(*this, rig);
    frames(1);
    ram(*rig.car);
    truck->onTriggerEnter(*d.sideVolume);
    EXPECT_FALSE(rig.wandering->canDrive);
    EXPECT_FALSE(d.body->isKinematic);
    EXPECT_EQ(d.side->transform().parent(), nullptr);
    EXPECT_EQ(d.side->transform().localScale(), eng::Vec3(1));
    EXPECT_EQ(d.side->layer(), kPartsLayer);
    frames(1);
    EXPECT_GT(d.body->velocity().y, 0);
    // Taken while the door is alive: the reference turns false when the object goes, which the raw
    // pointer cannot show.
    const eng::Ref<eng::Object> door(d.door);
    seconds(4.2); // 3 s real, then a 1 s sink
    EXPECT_FALSE(door);

    // The volume is used once: a second contact finds no car above it.
    truck->onTriggerEnter(*d.sideVolume);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
}

TEST_F(TrafficScene, RampJumpBackwardsAndLanding) {
    manager->jumpPower = 6;
    manager->forwardPower = 4;
    eng::Object& trail = child("trail", *truckObject);
    eng::Object& fire = child("fire", *truckObject);
    // The fire trail starts hidden and the normal one shown, so both the swap at take-off and the
    // swap back are visible.
    fire.setActive(false);
    truck->normalTrails = {eng::Ref<eng::Object>(&trail)};
    truck->fireTrails = {eng::Ref<eng::Object>(&fire)};
    eng::Object& wreck = child("wreck", *stacker);
    Wobblinger& wobble = wreck.addComponent<Wobblinger>();

    eng::Object& rampObject = scene().createObject("ramp");
    rampObject.setTag("Ramp");
    auto& rampVolume = rampObject.addComponent<eng::BoxVolume>();
    Ramp& ramp = rampObject.addComponent<Ramp>();
    ramp.jumpBack = true;
    eng::Object& landing = scene().createObject("landing");
    landing.setTag("OnJump");
    auto& landingVolume = landing.addComponent<eng::BoxVolume>();
    ramp.onJump = eng::Ref<eng::Object>(&landing);
    frames(1);

    // Both of the truck's volumes meet the ramp: one jump.
    truck->onTriggerEnter(rampVolume);
    truck->onTriggerEnter(rampVolume);
    EXPECT_FALSE(landing.activeSelf());
    EXPECT_FALSE(wobble.enabled());
    EXPECT_FALSE(mover->enabled());
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(stick->object().activeSelf());
    EXPECT_FALSE(trail.activeSelf());
    EXPECT_TRUE(fire.activeSelf());
    // The body belongs to the flight and is gone after landing, so this pointer must not be used
    // beyond that.
    eng::RigidBody* body = truckObject->getComponent<eng::RigidBody>();
    ASSERT_NE(body, nullptr);
    frames(1);
    EXPECT_LT(body->velocity().z, 0); // towards world -z
    EXPECT_GT(body->velocity().y, 0);
    // With jumpPower at 6, gravity has already taken a little off a single push, so a second one
    // would show as a higher speed.
    EXPECT_LT(body->velocity().y, 6.0f) << "pushed once";
    seconds(0.2);
    const eng::Vec3 angles = truckObject->transform().eulerAngles();
    EXPECT_NEAR(angles.y, 180, 0.5f);
    // Angles read from 0 to 360, so 340 is a pitch of -20 degrees: nose up, as positive pitch
    // looks down.
    EXPECT_NEAR(angles.x, 340, 0.5f);

    truck->onTriggerEnter(landingVolume);
    truck->onTriggerEnter(landingVolume);
    frames(1);
    EXPECT_EQ(truckObject->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_TRUE(mover->enabled());
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(stick->object().activeSelf());
    EXPECT_TRUE(trail.activeSelf());
    EXPECT_FALSE(fire.activeSelf());
    EXPECT_TRUE(wobble.enabled());
    EXPECT_EQ(spawned("CarFallsOnGround"), 1);
}

namespace {
// A ramp whose landing volume the truck never meets, its far landing at (3, 0, 26); the ramp's
// volume is what the truck enters to jump.
eng::BoxVolume& rampWithAFarLanding(TrafficScene& t) {
    t.manager->jumpPower = 3;
    t.manager->forwardPower = 2;
    eng::Object& rampObject = t.scene().createObject("ramp");
    rampObject.setTag("Ramp");
    auto& rampVolume = rampObject.addComponent<eng::BoxVolume>();
    Ramp& ramp = rampObject.addComponent<Ramp>();
    // This landing gets no volume, so no contact can end the jump.
    ramp.onJump = eng::Ref<eng::Object>(&t.scene().createObject("landing"));
    eng::Object& far = t.scene().createObject("farLanding");
    // Well away from where the jump comes down, so the tests can tell a truck left where it fell
    // from one that was moved here.
    far.transform().setPosition(eng::Vec3(3, 0, 26));
    ramp.NextOnJump = eng::Ref<eng::Object>(&far);
    return rampVolume;
}
} // namespace

TEST_F(TrafficScene, AJumpThatMissesTheLandingLandsWhereItComesToRest) {
    eng::BoxVolume& rampVolume = rampWithAFarLanding(*this);
    frames(1);

    truck->onTriggerEnter(rampVolume);
    // Proves the jump began; the checks at the end would also hold for a truck that never left the
    // ground.
    EXPECT_FALSE(mover->enabled());
    // No landing volume is ever met: the truck comes down to the ramp's height and drives on.
    seconds(4.0);
    EXPECT_NEAR(truckObject->transform().position().y, 0, 1e-4f);
    EXPECT_GT(std::abs(truckObject->transform().position().z - 26), 5)
        << "on the ground it stays where it came down";
    EXPECT_EQ(truckObject->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_TRUE(mover->enabled());
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(stick->object().activeSelf());
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
}

// Flown past the landing and off the town's edge, where no ground would ever let the truck
// drive again: it is set down on the ramp's landing instead.
TEST_F(TrafficScene, AJumpThatComesDownOffTheGroundIsSetDownOnTheLanding) {
    eng::BoxVolume& rampVolume = rampWithAFarLanding(*this);
    ground->setActive(false);
    frames(1);

    truck->onTriggerEnter(rampVolume);
    seconds(4.0);
    const eng::Vec3 at = truckObject->transform().position();
    // 3 and 26 are the coordinates of NextOnJump, not of onJump, which was left where it was
    // created.
    EXPECT_NEAR(at.x, 3, 1e-3f);
    EXPECT_NEAR(at.y, 0, 1e-4f);
    EXPECT_NEAR(at.z, 26, 1e-3f);
    EXPECT_EQ(truckObject->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_TRUE(movement->enabled());
    EXPECT_EQ(log.count(eng::LogLevel::Warning,
                        "The truck came down off the town; it is set down on the ramp's landing"),
              1);
}

} // namespace
} // namespace game::test
