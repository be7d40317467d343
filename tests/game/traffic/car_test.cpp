/*
 * Puts cars of a small traffic scene through contacts with the truck and checks health, damage
 * stages, knockback, the wreck look and stacking. Each test sets the manager's and truck's values,
 * makes its cars and usually runs one frame before the first contact, then lets simulated frames
 * or seconds pass. Some results are checked right after the contact and others only after time has
 * run, so the order of contacts, waits and checks is part of each test. Effects, vibrations and
 * log entries are recorded, which lets the tests count feedback as well as read state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/character_mover.h"
#include "tests/game/traffic/traffic_fixture.h"

namespace game::test {
namespace {

// Looks for a fragment at one exact level and stops at the first match, so it shows that something
// was logged but not how often.
bool logged(const eng::CaptureSink& log, eng::LogLevel level, const std::string& part) {
    for (const eng::LogEntry& e : log.entries())
        if (e.level == level && e.message.find(part) != std::string::npos) return true;
    return false;
}

// ---- damage stages ----------------------------------------------------------------

struct StageCase {
    const char* what;
    int health;
    int damage;
    // Written over the car's damageIndex before its first frame, so it is the stage the car begins
    // with.
    int startIndex;
    // After each hit: health, damageIndex, and which of the three stages show.
    struct After {
        // Not clamped at zero: a hit of 5 on a car with health 3 is expected to leave -2.
        int health;
        int index;
        std::vector<bool> shown;
    };
    std::vector<After> hits;
};

// Stages are compared as a whole list because more than one can show at once. In the health 10
// row, stage 0 joins the start stage 1 from health 6 down, and at health 1 only stage 1 is left.
TEST_F(TrafficScene, HitsWalkTheDamageStages) {
    const std::vector<StageCase> cases = {
        {"health 3",
         3,
         1,
         0,
         {{2, 0, {true, false, false}}, {1, 1, {false, true, false}}, {0, 2, {false, false, true}}}},
        // 10 / 1.5 = 6.67: 9, 8 and 7 show the start stage, 6 down to 2 stage 0.
        {"health 10",
         10,
         1,
         1,
         {{9, 1, {false, true, false}},
          {8, 1, {false, true, false}},
          {7, 1, {false, true, false}},
          {6, 0, {true, true, false}},
          {5, 0, {true, true, false}},
          {2, 0, {true, true, false}},
          {1, 1, {false, true, false}}}},
        {"damage above health", 3, 5, 0, {{-2, 2, {false, false, true}}}},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.what);
        manager->truckDamage = c.damage;
        CarRig rig = makeCar(c.health);
        rig.car->damageIndex = c.startIndex;
        frames(1);
        int previousHealth = c.health;
        for (const StageCase::After& after : c.hits) {
            // Rows may skip hits that change nothing new.
            while (previousHealth - c.damage > after.health) {
                // Makes up the hits a row leaves out, stopping one short so that the checked hit
                // is the one below. In the health 10 row, going from 5 to 2 rams twice here (to 4,
                // then 3) and once more after the loop.
                ram(*rig.car);
                previousHealth -= c.damage;
            }
            ram(*rig.car);
            previousHealth -= c.damage;
            EXPECT_EQ(rig.car->health, after.health);
            EXPECT_EQ(rig.car->damageIndex, after.index);
            EXPECT_EQ(shownStages(rig), after.shown);
        }
    }
}

TEST_F(TrafficScene, WreckLookHidesEarlierStagesAndExplodesOnce) {
    manager->truckDamage = 5;
    manager->timeAfterCarCanBeStacked = 1;
    CarRig rig = makeCar(3);
    // The earlier stages are switched on by hand, so the later check proves that the wreck look
    // hides them and not merely that they were never shown.
    rig.stages[0]->setActive(true);
    rig.stages[1]->setActive(true);
    eng::Object& hood = child("hood", *rig.object, eng::Vec3(0, 0.5f, 0.5f));
    auto& hoodBody = hood.addComponent<eng::RigidBody>();
    // Starts kinematic, with an enabled box and under the car, so that each of the three changes
    // on being thrown off (dynamic body, box off, no parent) can be seen.
    hoodBody.isKinematic = true;
    auto& hoodBox = hood.addComponent<eng::BoxVolume>();
    rig.car->partsAfterDestroyed = {eng::Ref<eng::Object>(),
                                    eng::Ref<eng::Object>(&hood)}; // gaps are skipped
    frames(1);
    // One hit is enough: damage 5 against health 3.
    ram(*rig.car);
    frames(1);
    EXPECT_EQ(shownStages(rig), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(hoodBody.isKinematic);
    EXPECT_FALSE(hoodBox.enabled());
    EXPECT_EQ(hood.transform().parent(), nullptr);
    // The part is destroyed later in the test, so its end is checked through this reference; the
    // plain hood reference must not be used after that.
    const eng::Ref<eng::Object> thrown(&hood);
    EXPECT_TRUE(rig.car->destroyed);
    EXPECT_TRUE(rig.burn->getBool("Burnt"));
    EXPECT_FALSE(rig.wandering->canDrive);
    EXPECT_EQ(spawned("CarExplosion"), 1);
    // More frames with the car still wrecked, to show that the explosion is not spawned again.
    // They also stay short of the one second set for timeAfterCarCanBeStacked, so the car can't be
    // stacked yet.
    frames(10);
    EXPECT_EQ(spawned("CarExplosion"), 1);
    EXPECT_FALSE(rig.car->canBeStacked);
    seconds(1.0);
    EXPECT_TRUE(rig.car->canBeStacked);
    seconds(3.2); // the thrown part sinks away
    EXPECT_FALSE(thrown);
}

TEST_F(TrafficScene, HitAtNoHealthPlaysFeedbackButChangesNothing) {
    // Two contacts before the next frame: the second finds the health used up.
    CarRig rig = makeCar(1);
    frames(1);
    // The first contact takes health from 1 to 0. The second still adds a vibration and a CarHit
    // effect, but health stays at 0 instead of going to -1, and the stage stays at 2.
    ram(*rig.car);
    ram(*rig.car);
    EXPECT_EQ(truckAttacks(), 2);
    EXPECT_EQ(spawned("CarHit"), 2);
    EXPECT_TRUE(rig.car->smashed);
    EXPECT_EQ(rig.car->health, 0);
    EXPECT_EQ(rig.car->damageIndex, 2);
    EXPECT_EQ(shownStages(rig), (std::vector<bool>{false, false, true}));
}

TEST_F(TrafficScene, StageOutsideTheListLogsOnceAndChangesNoLook) {
    // The cars' names follow the order they are made in, car0 and then car1, and the error counts
    // at the end rely on that.
    CarRig shortCar = makeCar(2, 2); // two stages: the wreck stage is missing
    CarRig badStart = makeCar(10);
    badStart.car->damageIndex = 7;
    frames(1);
    ram(*shortCar.car); // 1: stage 1
    ram(*shortCar.car); // 0: stage 2 does not exist
    EXPECT_EQ(shownStages(shortCar), (std::vector<bool>{false, true}));
    frames(3); // the wreck look runs every frame and still explodes the car
    EXPECT_TRUE(shortCar.car->destroyed);

    // Two hits both ask for stage 7, which doesn't exist, yet only one error is expected for this
    // car.
    ram(*badStart.car); // 9, above the threshold: the start index is used
    ram(*badStart.car);
    EXPECT_EQ(shownStages(badStart), (std::vector<bool>{false, false, false}));

    int shortErrors = 0, badErrors = 0;
    for (const eng::LogEntry& e : log.entries()) {
        if (e.level != eng::LogLevel::Error) continue;
        // The space after the name keeps car1 from also matching a name such as car10. The
        // comparison adds 0 or 1.
        shortErrors += e.message.find("Car car0 ") != std::string::npos;
        badErrors += e.message.find("Car car1 ") != std::string::npos;
    }
    EXPECT_EQ(shortErrors, 1);
    EXPECT_EQ(badErrors, 1);
}

// ---- contact dispatch --------------------------------------------------------------

struct DispatchCase {
    bool sceneSeven, forCPI, forPlayerCarDestroying;
    // Goes into the manager's levelUpgradeIndex; the table covers -1, 0 and 1.
    int level;
    // Both the truck attacks expected from a single contact and the health it costs, since
    // truckDamage is left alone and each counted hit takes 1.
    int hits;
    bool knockback;
};

TEST_F(TrafficScene, ContactDispatchOverStagedFlagsAndLevel) {
    // The rows follow a pattern. With no flag a contact is one hit. forCPI swaps that hit for a
    // knockback at levels -1 and 0, and forPlayerCarDestroying makes it two hits at every level.
    // sceneSeven adds its own part on top: a knockback at -1, nothing at 0, one more hit at 1. So
    // sceneSeven with forPlayerCarDestroying at level 1 gives 2 + 1 = 3 hits.
    const DispatchCase cases[] = {
        {false, false, false, -1, 1, false}, {false, false, false, 0, 1, false},
        {false, false, false, 1, 1, false},  {true, false, false, -1, 1, true},
        {true, false, false, 0, 1, false},   {true, false, false, 1, 2, false},
        {false, true, false, -1, 0, true},   {false, true, false, 0, 0, true},
        {false, true, false, 1, 1, false},   {false, false, true, -1, 2, false},
        {false, false, true, 0, 2, false},   {false, false, true, 1, 2, false},
        {true, true, false, -1, 0, true},    {true, true, false, 0, 0, true},
        {true, true, false, 1, 2, false},    {true, false, true, -1, 2, true},
        {true, false, true, 0, 2, false},    {true, false, true, 1, 3, false},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sceneSeven " << c.sceneSeven << " forCPI " << c.forCPI << " forPlayerCarDestroying "
                     << c.forPlayerCarDestroying << " L " << c.level);
        manager->levelUpgradeIndex = c.level;
        CarRig rig = makeCar(10);
        rig.car->sceneSeven = c.sceneSeven;
        rig.car->forCPI = c.forCPI;
        rig.car->forPlayerCarDestroying = c.forPlayerCarDestroying;
        frames(1);
        // The rows share one scene, and the table holds counts for a single contact, so what
        // earlier rows recorded has to go first.
        vibrator.clear();
        ram(*rig.car);
        EXPECT_EQ(truckAttacks(), c.hits);
        EXPECT_EQ(rig.car->health, 10 - c.hits);
        EXPECT_EQ(rig.car->hitting(), c.knockback);
        frames(70); // lets any knockback run out before the next row
    }
}

TEST_F(TrafficScene, UntaggedVolumeOnlyKnocksBack) {
    eng::Object& other = child("otherVolume", *scene().find("frame"));
    auto& volume = other.addComponent<eng::BoxVolume>();
    manager->levelUpgradeIndex = -1;
    CarRig plain = makeCar(10);
    CarRig staged = makeCar(10);
    staged.car->sceneSeven = true;
    frames(1);
    // The handler is called directly with a volume that was given no tag. At level -1 the car with
    // sceneSeven is still knocked back, while neither car takes a hit.
    plain.car->onTriggerEnter(volume);
    staged.car->onTriggerEnter(volume);
    EXPECT_EQ(truckAttacks(), 0);
    EXPECT_FALSE(plain.car->hitting());
    EXPECT_TRUE(staged.car->hitting());
}

TEST_F(TrafficScene, KnockbackHopsTheTruckAndShowsThePlane) {
    manager->levelUpgradeIndex = -1;
    manager->knockbackJumpPower = 3;
    manager->knockbackPower = 2;
    truck->cpiCar = true;
    truck->health = 4;
    eng::Object& damaged = child("damaged", *truckObject);
    damaged.setActive(false);
    truck->dangreuliMesh = eng::Ref<eng::Object>(&damaged);
    truck->normalMesh = eng::Ref<eng::Object>(mesh);
    CarRig rig = makeCar(10);
    rig.car->forCPI = true;
    frames(1);
    // Taken before the contact, as the car must be back at this scale once the knockback is over.
    const eng::Vec3 scale = rig.object->transform().localScale();
    ram(*rig.car);

    EXPECT_EQ(truck->health, 3);
    EXPECT_TRUE(damaged.activeSelf());
    EXPECT_FALSE(mesh->activeSelf());
    eng::RigidBody* body = truckObject->getComponent<eng::RigidBody>();
    // The hop needs a body on the truck, while the mover, the movement and the stick are switched
    // off for it.
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(mover->enabled());
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(stick->object().activeSelf());
    EXPECT_EQ(spawned("Knockback"), 1);
    frames(1);
    EXPECT_GT(body->velocity().y, 0);
    EXPECT_LT(body->velocity().z, 0); // backwards from the truck's heading (+z)

    // The waits add up: by about 0.32 seconds the hit is over and the plane shows, by 0.66 the car
    // has its scale back, and by 1.26 the plane is hidden again.
    seconds(0.32);
    EXPECT_FALSE(rig.car->hitting());
    EXPECT_TRUE(jumpPlane->activeSelf());
    seconds(0.34);
    EXPECT_NEAR(rig.object->transform().localScale().x, scale.x, 1e-4f);
    seconds(0.6);
    EXPECT_FALSE(jumpPlane->activeSelf());
}

TEST_F(TrafficScene, KnockbackWithoutTruckAboveDoesNothingAndLogs) {
    // Created at the top of the scene with no parents, so the search for a truck two levels above
    // it finds nothing. Forcing forCPI at level 0 makes the contact ask for a knockback, which
    // then must leave truck, mover and effects untouched.
    eng::Object& loose = scene().createObject("looseObstacle");
    loose.setTag("AiCarObstacle");
    auto& volume = loose.addComponent<eng::BoxVolume>();
    manager->levelUpgradeIndex = 0;
    truck->cpiCar = true;
    CarRig rig = makeCar(10);
    rig.car->forCPI = true;
    frames(1);
    rig.car->onTriggerEnter(volume);
    EXPECT_FALSE(rig.car->hitting());
    EXPECT_EQ(truck->health, 10);
    EXPECT_EQ(truckObject->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_TRUE(mover->enabled());
    EXPECT_EQ(spawned("Knockback"), 0);
    EXPECT_TRUE(logged(log, eng::LogLevel::Error, "no truck two levels above looseObstacle"));
}

TEST_F(TrafficScene, WreckingCarDestroysACpiTruckAtHealthTwo) {
    truck->cpiCar = true;
    truck->health = 2;
    eng::Object& damaged = child("damaged", *truckObject);
    damaged.setActive(false);
    auto& burn = damaged.addComponent<eng::Animator>();
    eng::AnimatorController controller;
    // The controller has to declare Burnt for the animator to have a parameter that can be set and
    // read back.
    controller.parameters.push_back({"Burnt", eng::AnimParamType::Bool});
    burn.setController(controller);
    burn.setEnabled(false);
    truck->dangreuliMesh = eng::Ref<eng::Object>(&damaged);
    truck->particleExplosionPlace = eng::Ref<eng::Object>(mesh);
    CarRig rig = makeCar(10);
    rig.car->forPlayerCarDestroying = true;
    frames(1);
    ram(*rig.car);
    // The contact counts as two attacks but costs the truck only one health, and going from 2 to 1
    // is already enough to destroy it.
    EXPECT_EQ(truck->health, 1);
    EXPECT_EQ(truckAttacks(), 2);
    EXPECT_FALSE(mover->enabled());
    EXPECT_FALSE(movement->enabled());
    EXPECT_TRUE(burn.enabled());
    EXPECT_TRUE(burn.getBool("Burnt"));
    EXPECT_EQ(spawned("CarExplosion"), 1);
    ASSERT_NE(truckObject->getComponent<eng::RigidBody>(), nullptr);
    seconds(1.4);
    // The body added for the destruction is temporary and must be gone again by now.
    EXPECT_EQ(truckObject->getComponent<eng::RigidBody>(), nullptr);
}

// ---- the state machine around a hit --------------------------------------------------

TEST_F(TrafficScene, SmashedCarTurnsBackAndDrivesOnceItMeetsGround) {
    manager->resetRotationInSeconds = 0.5f;
    CarRig rig = makeCar(5);
    rig.car->groundChecker = eng::LayerMask::of(kGroundLayer);
    rig.car->amotrialebisDro = 0.2f;
    frames(1);
    // Long enough for an untouched car to start driving, so the loss of canDrive after the ram
    // comes from the hit.
    seconds(3.05);
    EXPECT_TRUE(rig.wandering->canDrive);
    ram(*rig.car);
    EXPECT_FALSE(rig.wandering->canDrive);
    frames(1);
    EXPECT_FALSE(rig.car->smashed); // the overturn box reached the slab
    // Outlasts the 0.5 seconds set for resetRotationInSeconds, so the turn back has finished.
    seconds(0.8);
    EXPECT_TRUE(rig.wandering->canDrive);

    // A turn-back that arrives after the car has been wrecked does nothing.
    ram(*rig.car);
    frames(1);
    // Set by hand while the turn back is still pending, so that it arrives at a car with no health
    // left.
    rig.car->health = 0;
    seconds(0.8);
    EXPECT_FALSE(rig.wandering->canDrive);
}

TEST_F(TrafficScene, CarHitInItsFirstSecondsStillDrivesOff) {
    CarRig rig = makeCar(5);
    frames(1);
    // The hit lands before the car has begun to drive. It must not cancel that first start:
    // canDrive comes on although the car still counts as smashed.
    ram(*rig.car);
    seconds(3.05);
    EXPECT_TRUE(rig.car->smashed);
    EXPECT_TRUE(rig.wandering->canDrive);
}

// ---- onto the truck ----------------------------------------------------------------

TEST_F(TrafficScene, GoToPlayerStacksFromOneSpacingUpWithQuaternionTilt) {
    // With no yaw allowed, the final rotation can be checked exactly.
    manager->maxRotationOnStacked = 0;
    CarRig first = makeCar(3);
    CarRig second = makeCar(3);
    first.object->transform().setEulerAngles(eng::Vec3(30, 0, 0));
    first.body->isKinematic = true; // held tilted, not tumbling onto its wheels
    frames(1);
    first.car->GoToPlayer();
    EXPECT_EQ(manager->playerCarAmount, 1);
    EXPECT_TRUE(first.car->onTruck);
    EXPECT_TRUE(first.body->isKinematic);
    EXPECT_FALSE(first.wandering->enabled());
    EXPECT_EQ(wreckBox->countTxt->text, "1 / 10");
    // The count, the label and the kinematic body change within the call, but the box and the new
    // parent are checked only after a frame.
    frames(1);
    EXPECT_EQ(first.object->getComponent<eng::BoxVolume>(), nullptr);
    EXPECT_EQ(first.object->transform().parent(), &stacker->transform());
    seconds(0.52);

    const eng::Vec3 p = first.object->transform().localPosition();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 0.5f, 1e-4f); // 1 × distanceEachCars, not 0
    EXPECT_NEAR(p.z, 0, 1e-4f);
    // The pitch target is the quaternion's x, sin 15° = 0.2588, read as degrees.
    const eng::Vec3 angles = first.object->transform().localEulerAngles();
    EXPECT_NEAR(angles.x, 0.258819f, 1e-3f);
    // Wraps the angle into -180 to 180, so that a tiny negative turn read as 359.9 becomes -0.1
    // and not a large error.
    EXPECT_NEAR(std::fmod(angles.y + 180.0f, 360.0f) - 180.0f, 0, 1e-3f);
    EXPECT_NEAR(std::fmod(angles.z + 180.0f, 360.0f) - 180.0f, 0, 1e-3f);
    EXPECT_NEAR(first.object->transform().localScale().x, 0.7f, 1e-4f);
    EXPECT_TRUE(first.wobble->enabled());
    EXPECT_EQ(spawned("CarStacking"), 1);

    second.car->GoToPlayer();
    seconds(0.52);
    // The second car lies two spacings up: 2 × 0.5 = 1.0.
    EXPECT_NEAR(second.object->transform().localPosition().y, 1.0f, 1e-4f);
}

TEST_F(TrafficScene, StackedYawStaysWithinTheLimit) {
    manager->maxRotationOnStacked = 20;
    std::vector<CarRig> rigs;
    for (int i = 0; i < 6; ++i)
        rigs.push_back(makeCar(3));
    frames(1);
    for (CarRig& r : rigs)
        r.car->GoToPlayer();
    seconds(0.6);
    // Without this, cars that never turn at all would pass the limit check. Six cars are stacked,
    // and one visible turn among them is enough.
    bool turned = false;
    for (CarRig& r : rigs) {
        const float yaw = std::fmod(r.object->transform().localEulerAngles().y + 180.0f, 360.0f) - 180.0f;
        EXPECT_LE(std::abs(yaw), 20.001f);
        turned = turned || std::abs(yaw) > 0.01f;
    }
    EXPECT_TRUE(turned);
}

} // namespace
} // namespace game::test
