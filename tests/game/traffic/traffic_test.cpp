/*
 * Checks the traffic parts one by one: the magnet that loads wrecks, the sway of the stack, car
 * spawners, the car-place grid, ramps, car jumps and wandering. Most tests build their objects on
 * the shared truck scene, then call trigger handlers or start routines directly instead of waiting
 * for real collisions, and step time in frames to see the result. Many expectations therefore
 * depend on the order of calls and on how much time has passed. Counters and settings on the
 * shared manager and flow objects carry over from step to step within a test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/tween/tween.h"
#include "game/traffic/car_jump.h"
#include "game/traffic/car_place.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/magnet.h"
#include "game/traffic/ramp.h"
#include "tests/game/traffic/traffic_fixture.h"

namespace game::test {
namespace {

// The tolerance applies to each axis on its own, not to the distance between the points, so a
// failure names the axis that is off.
void expectNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- magnet --------------------------------------------------------------------

TEST_F(TrafficScene, MagnetTakesUpToCapacityAndAlertsOnlyWhenExactlyFull) {
    // The truck starts with 2 of 3 wrecks, so there is room for exactly one: car a fills it and
    // car b has to be refused.
    Magnet& pull = magnet->object().addComponent<Magnet>();
    manager->carMaxCapacity = 3;
    manager->playerCarAmount = 2;
    CarRig notYet = makeCar(3);
    CarRig a = makeCar(3);
    CarRig b = makeCar(3);
    auto& aTrigger = a.object->addComponent<eng::SphereVolume>(); // stays on after the box goes
    aTrigger.setTrigger(true);
    frames(1);

    // The handler is called by hand with the car's box, so the car can stay parked far from the
    // truck.
    pull.onTriggerEnter(*notYet.box); // not collectable yet: ignored
    EXPECT_FALSE(notYet.car->onTruck);
    EXPECT_FALSE(alert->activeSelf());

    a.car->canBeStacked = true;
    pull.onTriggerEnter(*a.box);
    EXPECT_TRUE(a.car->onTruck);
    EXPECT_EQ(manager->playerCarAmount, 3);
    EXPECT_TRUE(alert->activeSelf()); // with the wreck that fills the truck
    seconds(1.1);
    EXPECT_FALSE(alert->activeSelf());

    b.car->canBeStacked = true;
    pull.onTriggerEnter(*b.box);
    EXPECT_FALSE(b.car->onTruck);
    EXPECT_EQ(manager->playerCarAmount, 3);
    EXPECT_TRUE(alert->activeSelf()); // and again while it stays full
    seconds(1.1);

    // A wreck already on board touching the sphere again is not counted twice.
    manager->carMaxCapacity = 5;
    // With capacity 5 and 3 wrecks aboard there is room again, so only the car being on the truck
    // already can keep the count at 3. No frame runs until the capacity is back at 3; a frame in
    // between could let the magnet load b, which is collectable and has entered the sphere.
    pull.onTriggerEnter(aTrigger);
    EXPECT_EQ(manager->playerCarAmount, 3);
    EXPECT_EQ(a.object->transform().siblingIndex(), 0);

    manager->carMaxCapacity = 3;
    // The alert depends on the count being equal to the capacity: 3 of 3 raised it above, while 4
    // of 3 refuses the wreck silently.
    manager->playerCarAmount = 4; // above capacity: no alert
    pull.onTriggerEnter(*b.box);
    EXPECT_FALSE(alert->activeSelf());
    EXPECT_FALSE(b.car->onTruck);
}

// A wreck that bursts inside the sphere is taken once it becomes collectable, if it is still
// there; one that left before that is not.
TEST_F(TrafficScene, MagnetTakesAWreckThatBecomesCollectableWhileInReach) {
    Magnet& pull = magnet->object().addComponent<Magnet>();
    manager->carMaxCapacity = 3;
    manager->playerCarAmount = 0;
    CarRig stays = makeCar(3);
    CarRig leaves = makeCar(3);
    frames(1);
    // Both cars enter while not yet collectable, and neither enters again later, so the magnet has
    // to remember who is inside the sphere.
    pull.onTriggerEnter(*stays.box);
    pull.onTriggerEnter(*leaves.box);
    frames(2);
    EXPECT_FALSE(stays.car->onTruck);
    // The exit has to come before the flags are set. Both cars then become collectable in the same
    // frame, and only their presence in the sphere tells them apart.
    pull.onTriggerExit(*leaves.box);
    stays.car->canBeStacked = true;
    leaves.car->canBeStacked = true;
    frames(1);
    EXPECT_TRUE(stays.car->onTruck);
    EXPECT_FALSE(leaves.car->onTruck);
    EXPECT_EQ(manager->playerCarAmount, 1);
}

// ---- wobble -----------------------------------------------------------------------

TEST_F(TrafficScene, StackOfFiveFollowsTwoBelowAndSwitchesTweensToPhysics) {
    // The wrecks stand at heights 0.5, 1.0, 1.5, 2.0 and 2.5. They stay disabled until all five
    // exist, so each one can find the wreck two below it when it is switched on.
    std::vector<Wobblinger*> wobbles;
    for (int i = 0; i < 5; ++i) {
        eng::Object& wreck = child("wreck", *stacker, eng::Vec3(0, 0.5f * static_cast<float>(i + 1), 0));
        Wobblinger& w = wreck.addComponent<Wobblinger>();
        w.setTargetAuto = true;
        w.followSpeed = 0.2f;
        w.setEnabled(false);
        wobbles.push_back(&w);
    }
    // The default update mode belongs to the shared tween service, so enabling the wrecks changes
    // it for other tweens that rely on the default too.
    eng::Tweens& tweens = engine.service<eng::Tweens>();
    EXPECT_EQ(tweens.defaultUpdate(), eng::UpdateMode::Frame);
    for (Wobblinger* w : wobbles)
        w->setEnabled(true);
    frames(1);
    EXPECT_EQ(tweens.defaultUpdate(), eng::UpdateMode::Physics);
    seconds(0.4);

    // The two lowest wrecks have nothing two places below them and stay without a target; wreck 2
    // follows 0, 3 follows 1 and 4 follows 2.
    EXPECT_FALSE(wobbles[0]->target);
    EXPECT_FALSE(wobbles[1]->target);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(wobbles[i]->target.get(), &wobbles[i - 2]->object()) << i;
    EXPECT_FALSE(eng::tween::isTweening(wobbles[0]->object()));

    // Wreck 4 trails wreck 2, which trails wreck 0, horizontally only.
    eng::Object& bottom = wobbles[0]->object();
    // Moving wreck 0 to x = 1 pulls 2 and then 4 along, while 1 and 3 form a separate chain and
    // stay at x = 0. The top wreck keeps its height of 2.5. The looser tolerance on its x leaves
    // room for the last bit of trailing.
    bottom.transform().setLocalPosition(eng::Vec3(1, 0.5f, 0));
    seconds(1.0);
    const eng::Vec3 top = wobbles[4]->object().transform().localPosition();
    EXPECT_NEAR(top.x, 1, 0.05f);
    EXPECT_NEAR(top.y, 2.5f, 1e-4f);
    EXPECT_NEAR(wobbles[3]->object().transform().localPosition().x, 0, 1e-4f);
}

// No target is given and setTargetAuto is not switched on here, so a follow speed alone must not
// start a tween.
TEST_F(TrafficScene, WobblerWithoutTargetDoesNothing) {
    eng::Object& wreck = child("wreck", *stacker);
    wreck.addComponent<Wobblinger>().followSpeed = 0.2f;
    seconds(0.5);
    EXPECT_FALSE(eng::tween::isTweening(wreck));
}

// ---- spawners ---------------------------------------------------------------------

struct SpawnerRig {
    CarSpawner* spawner = nullptr;
    eng::Object* object = nullptr;
};

// The children argument is the number of parked, inactive cars already under the spawner, and the
// threshold becomes its minimum car amount. Tests pass -100 when the spawner must not refill by
// itself, since no child count can fall that low.
SpawnerRig makeSpawner(TrafficScene& s, int children, int threshold) {
    SpawnerRig rig;
    rig.object = &s.scene().createObject("spawner");
    eng::Object& place = s.scene().createObject("spawnPlace");
    place.transform().setPosition(eng::Vec3(5, 0, 40));
    rig.spawner = &rig.object->addComponent<CarSpawner>();
    rig.spawner->carPrefab = eng::Ref<eng::Object>(&s.scene().createTemplate("spawnedCar"));
    rig.spawner->spawnPoint = {eng::Ref<eng::Object>(&place)};
    rig.spawner->minCarAmountToStartSpawning = threshold;
    rig.spawner->carSpawnAmount = 1;
    rig.spawner->spawnInterval = 0.1f;
    for (int i = 0; i < children; ++i)
        s.child("parked", *rig.object).setActive(false);
    return rig;
}

TEST_F(TrafficScene, SpawnerRefillsAtThresholdPlusFourAndWaitsAboveIt) {
    // kOtherChildren comes to 4, so with a minimum of 1 the refill limit is 5 children. The first
    // spawner sits right at the limit with 5 and the second just above it with 6.
    SpawnerRig at = makeSpawner(*this, 1 + CarSpawner::kOtherChildren, 1);
    SpawnerRig above = makeSpawner(*this, 2 + CarSpawner::kOtherChildren, 1);
    frames(1);
    EXPECT_TRUE(at.object->transform().child(0).object().activeSelf());
    EXPECT_FALSE(at.object->transform().child(1).object().activeSelf()); // switched on 0.1 s apart
    seconds(0.6);
    for (eng::Transform* c : above.object->transform().children())
        EXPECT_TRUE(c->object().activeSelf());
    EXPECT_EQ(at.spawner->maxCarsWillSpawn, 1);

    seconds(0.3); // the switch-on pass, then 2 × spawnInterval
    EXPECT_EQ(at.object->transform().childCount(), 6);
    // The five parked cars hold indices 0 to 4, so the new one is child 5, and it has to stand at
    // the spawn place, not at the spawner.
    const eng::Transform& car = at.object->transform().child(5);
    expectNear(car.position(), eng::Vec3(5, 0, 40));
    EXPECT_EQ(spawned("CarSpawn"), 1);
    seconds(2.0);
    EXPECT_EQ(above.object->transform().childCount(), 6);
    EXPECT_EQ(at.object->transform().childCount(), 6); // 6 is above the threshold now
}

TEST_F(TrafficScene, SpawnCarsNeedsTheBaseAndAtMostFourChildren) {
    eng::Object& entrance = scene().createObject("entrance");
    flow->entrance = eng::Ref<eng::Object>(&entrance);
    SpawnerRig full = makeSpawner(*this, 5, -100);
    SpawnerRig open = makeSpawner(*this, 4, -100);
    frames(1);

    // The base flag is set on the very next line, with no frame between, yet this spawner stays at
    // four children. The check is thus made as the routine starts, and a refused call does not
    // wait for the truck to arrive.
    eng::startRoutine(*truck, open.spawner->SpawnCars()); // the truck is not in the base
    flow->enteredBase = true;
    eng::startRoutine(*truck, full.spawner->SpawnCars()); // five children
    seconds(6.0);
    EXPECT_EQ(full.object->transform().childCount(), 5);
    EXPECT_EQ(open.object->transform().childCount(), 4);
    // Refused batches must leave the entrance alone; only a batch that really spawns hides it.
    EXPECT_TRUE(entrance.activeSelf());

    eng::startRoutine(*truck, open.spawner->SpawnCars());
    // A quarter of a second covers two spawn intervals of 0.1 s, after which the fifth car is
    // there.
    seconds(0.25);
    EXPECT_EQ(open.object->transform().childCount(), 5);
    // The entrance is seen hidden at 5.25 s and back at 10.25 s after the start, so it returns
    // somewhere between the two.
    seconds(5.0);
    EXPECT_FALSE(entrance.activeSelf());
    seconds(5.0);
    EXPECT_TRUE(entrance.activeSelf());
}

TEST_F(TrafficScene, BaseEntryStartsTheFirstSpawnerOnlyWhileItIsActive) {
    SpawnerRig rig = makeSpawner(*this, 0, -100);
    flow->firstEverCarSpawner = eng::Ref<CarSpawner>(rig.spawner);
    eng::Object& base = scene().createObject("base");
    base.setTag("Base");
    auto& baseVolume = base.addComponent<eng::BoxVolume>();
    frames(1);

    // With its spawner inactive, entering the base must not even set enteredBase.
    rig.object->setActive(false);
    truck->onTriggerEnter(baseVolume);
    EXPECT_FALSE(flow->enteredBase);

    // Entries and exits have to balance, because the base is left only when the last volume is.
    // From here the number of volumes inside runs 0, 1, 2, 1, 0, and the flag falls at the final
    // 0.
    truck->onTriggerExit(baseVolume);
    rig.object->setActive(true);
    truck->onTriggerEnter(baseVolume);
    truck->onTriggerEnter(baseVolume); // its second volume: still one batch
    EXPECT_TRUE(flow->enteredBase);
    seconds(0.25);
    EXPECT_EQ(rig.object->transform().childCount(), 1);
    truck->onTriggerExit(baseVolume);
    EXPECT_TRUE(flow->enteredBase) << "one volume is still inside";
    truck->onTriggerExit(baseVolume);
    EXPECT_FALSE(flow->enteredBase);
}

// ---- the car-place grid ---------------------------------------------------------------

TEST(CarPlaceGrid, SlotsFillRowsThenLayers) {
    struct Case {
        int z, x, index;
        eng::Vec3 slot;
    };
    // Slots fill along z first, then x, then upwards, with 0.3 between neighbours and 1 between
    // layers. On the 2 by 3 grid, child 5 has 5 % 2 = 1 step along z and 5 / 2 = 2 along x, giving
    // (0.6, 0, 0.3); child 6 opens the next layer.
    const Case cases[] = {
        {3, 3, 0, {0, 0, 0}},       {3, 3, 1, {0, 0, 0.3f}},    {3, 3, 4, {0.3f, 0, 0.3f}},
        {3, 3, 8, {0.6f, 0, 0.6f}}, {3, 3, 9, {0, 1, 0}},       {2, 3, 0, {0, 0, 0}},
        {2, 3, 1, {0, 0, 0.3f}},    {2, 3, 2, {0.3f, 0, 0}},    {2, 3, 3, {0.3f, 0, 0.3f}},
        {2, 3, 4, {0.6f, 0, 0}},    {2, 3, 5, {0.6f, 0, 0.3f}}, {2, 3, 6, {0, 1, 0}},
    };
    // SlotOf() works from the two counts and the index alone, so a bare CarPlace will do, without
    // a scene.
    for (const Case& c : cases) {
        CarPlace place;
        place.maxCountOfMat_z = c.z;
        place.maxCountOfMat_x = c.x;
        SCOPED_TRACE(testing::Message() << c.z << "x" << c.x << " child " << c.index);
        expectNear(place.SlotOf(c.index), c.slot);
    }
}

TEST_F(TrafficScene, CarPlaceGlidesChildrenOntoTheirSlots) {
    eng::Object& collector = scene().createObject("collector");
    eng::Object& placeObject = scene().createObject("carPlace");
    // The grid keeps its default counts. Child 4 ending at (0.3, 0, 0.3) fits rows of three; with
    // rows of two it would be at (0.6, 0, 0).
    CarPlace& place = placeObject.addComponent<CarPlace>();
    place.carCollector = eng::Ref<eng::Object>(&collector);
    for (int i = 0; i < 5; ++i) {
        eng::Object& c = child("item", collector, eng::Vec3(3, 3, 3));
        c.transform().setLocalEulerAngles(eng::Vec3(10, 20, 30));
    }
    frames(1);
    // Scale and rotation are already final after one frame, while the position is given half a
    // second to glide.
    EXPECT_NEAR(collector.transform().child(4).localScale().x, 0.8f, 1e-6f);
    expectNear(collector.transform().child(4).localEulerAngles(), eng::Vec3(0));
    seconds(0.5);
    expectNear(collector.transform().child(4).localPosition(), eng::Vec3(0.3f, 0, 0.3f), 1e-3f);
}

// ---- ramps and car jumps ---------------------------------------------------------------

TEST_F(TrafficScene, TwoJumpsASecondApartShowTheLandingThreeSecondsAfterTheFirst) {
    eng::Object& rampObject = scene().createObject("ramp");
    Ramp& ramp = rampObject.addComponent<Ramp>();
    eng::Object& landing = scene().createObject("onJump");
    eng::Object& next = scene().createObject("nextOnJump");
    next.setActive(false);
    ramp.onJump = eng::Ref<eng::Object>(&landing);
    ramp.NextOnJump = eng::Ref<eng::Object>(&next);
    frames(1);

    // The routine runs up to its first wait inside startRoutine(), so the swap of the two objects
    // is visible without a frame passing.
    eng::startRoutine(*truck, ramp.OnJumpChecker());
    EXPECT_FALSE(landing.activeSelf());
    EXPECT_TRUE(next.activeSelf());
    EXPECT_TRUE(ramp.jumped);
    seconds(1.0);
    eng::startRoutine(*truck, ramp.OnJumpChecker());
    // This reaches 2.9 s after the first jump. The second jump does not extend the wait: the first
    // routine still shows the landing at 3 s, though the second one runs until 4 s.
    seconds(1.9);
    EXPECT_FALSE(landing.activeSelf());
    seconds(0.2); // 3.1 s after the first jump
    EXPECT_TRUE(landing.activeSelf());
    seconds(1.0); // the second routine ends and shows it once more
    EXPECT_TRUE(landing.activeSelf());
    EXPECT_FALSE(ramp.jumped);
    EXPECT_TRUE(next.activeSelf());
}

// One car has a camera and the other has none, and both must be released by Shake() after the same
// time. The filmed car has no NavAgent, so for it only the wandering is checked.
TEST_F(TrafficScene, CarJumpHoldsTheCarUntilShakeEvenWithoutCamera) {
    CarRig rig = makeCar(3);
    auto& agent = rig.object->addComponent<eng::NavAgent>();
    eng::Object& jumpObject = child("jump", *rig.object);
    CarJump& jump = jumpObject.addComponent<CarJump>();
    CarRig filmed = makeCar(3);
    eng::Object& camObject = scene().createObject("carCam");
    auto& cam = camObject.addComponent<eng::VirtualCamera>();
    auto& noise = camObject.addComponent<eng::CameraNoise>();
    CarJump& filmedJump = child("jump", *filmed.object).addComponent<CarJump>();
    filmedJump.VirtualCamera = eng::Ref<eng::VirtualCamera>(&cam);
    frames(1);
    EXPECT_FALSE(rig.wandering->enabled());
    EXPECT_FALSE(agent.enabled());
    // Only the camera was assigned; the jump finds the noise component on the camera's object by
    // itself.
    EXPECT_EQ(filmedJump.virtualCameraNoise.get(), &noise);

    eng::startRoutine(jump, jump.Shake());
    eng::startRoutine(filmedJump, filmedJump.Shake());
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 1.2f);
    seconds(0.08);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 1.2f);
    EXPECT_FALSE(agent.enabled());
    seconds(0.02); // the shake's 0.1 s are up on the fifth frame
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0);
    EXPECT_TRUE(rig.wandering->enabled());
    EXPECT_TRUE(agent.enabled());
    EXPECT_TRUE(filmed.wandering->enabled());
}

// ---- wandering ----------------------------------------------------------------------

TEST_F(TrafficScene, WanderingPicksMeshPointsOnTheFirstAreaOrTheOrigin) {
    eng::Object& road = scene().createObject("road");
    road.transform().setPosition(eng::Vec3(0, 0, 30));
    auto& surface = road.addComponent<eng::NavSurface>();
    // The square reaches 20 units each way from the road's centre at z = 30, and the first car
    // made stands at that centre, so points within its reach stay on the mesh.
    surface.points = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    CarRig rig = makeCar(3);
    auto& agent = rig.object->addComponent<eng::NavAgent>();
    rig.wandering->walkRadius = 5;
    rig.wandering->speed = 6;
    frames(1);
    // The location is random, so twenty draws are checked. The distance bound is twice the walk
    // radius of 5 plus half a unit.
    for (int i = 0; i < 20; ++i) {
        const eng::Vec3 p = rig.wandering->RandomNavMeshLocation();
        EXPECT_NEAR(p.y, 0, 1e-3f);
        EXPECT_LE(glm::distance(p, rig.object->transform().position()), 10.5f);
    }

    // A driving car with no path yet gets a destination on its first frame.
    rig.wandering->canDrive = true;
    frames(1);
    EXPECT_TRUE(agent.enabled());
    EXPECT_FLOAT_EQ(agent.speed, 6);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(rig.body->isKinematic); // the agent carries the body while driving
    // The hit frees the body and ends driving within the call itself, but the agent is switched
    // off only on the next frame, hence the step before the last check.
    ram(*rig.car);
    EXPECT_FALSE(rig.body->isKinematic); // shoved by the hit
    EXPECT_FALSE(rig.wandering->canDrive);
    frames(1);
    EXPECT_FALSE(agent.enabled());

    surface.setEnabled(false); // rebuilt on the second area: nothing is found on the first
    surface.area = 1;
    surface.setEnabled(true);
    // The origin stands for no point found, so a caller cannot tell that result from a real point
    // at the origin.
    EXPECT_EQ(rig.wandering->RandomNavMeshLocation(), eng::Vec3(0));
}

} // namespace
} // namespace game::test
