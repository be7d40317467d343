/*
 * Ties string names to the fields and operations of the traffic components, so that scene data can
 * set and call them without knowing the C++ types. One function does it all: each add opens a
 * type, and the chained field and op calls attach members to it. Operations given as a member
 * pointer are called directly, while methods that return a routine are wrapped in a lambda that
 * passes the routine to startRoutine. The strings are the contract with the scenes, so renaming a
 * member must leave its string alone unless the scene data changes too.
 */
#include "game/register.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/fx/particle_effect.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/volume.h"
#include "engine/routine/routine.h"
#include "engine/scene/registry.h"
#include "game/traffic/car.h"
#include "game/traffic/car_jump.h"
#include "game/traffic/car_place.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/cars_road.h"
#include "game/traffic/garbage.h"
#include "game/traffic/magnet.h"
#include "game/traffic/ramp.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/traffic/wobblinger.h"

namespace game {

void registerTrafficTypes() {
    // The flag is set before the registering begins, so a repeated call returns at once and no
    // type is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    // Magnet::take reads canBeStacked and onTruck, so values set in a scene decide how a car first
    // behaves: with canBeStacked already true it is taken at the first touch if there is room, and
    // with onTruck true the magnet passes it over.
    r.add<Car>("Car")
        .field("destroyed", &Car::destroyed)
        .field("health", &Car::health)
        .field("speed", &Car::speed)
        .field("carValue", &Car::carValue)
        .field("onTruck", &Car::onTruck)
        .field("materialType", &Car::materialType)
        .field("pickedUp", &Car::pickedUp)
        .field("carMeshes", &Car::carMeshes)
        .field("damageIndex", &Car::damageIndex)
        .field("canBeStacked", &Car::canBeStacked)
        .field("carWandering", &Car::carWandering)
        .field("burnAnimator", &Car::burnAnimator)
        .field("particlePos", &Car::particlePos)
        .field("carDamageStage", &Car::carDamageStage)
        .field("leftParts", &Car::leftParts)
        .field("rightParts", &Car::rightParts)
        .field("frontParts", &Car::frontParts)
        .field("backParts", &Car::backParts)
        .field("partsAfterDestroyed", &Car::partsAfterDestroyed)
        .field("smashed", &Car::smashed)
        .field("amotrialebuliChecker", &Car::amotrialebuliChecker)
        .field("groundChecker", &Car::groundChecker)
        .field("amotrialebisDro", &Car::amotrialebisDro)
        .field("forCPI", &Car::forCPI)
        .field("forPlayerCarDestroying", &Car::forPlayerCarDestroying)
        .field("hitAmount", &Car::hitAmount)
        .field("sceneSeven", &Car::sceneSeven)
        .op("GoToPlayer", &Car::GoToPlayer)
        .op("ResetRotation", &Car::ResetRotation);

    r.add<CarPart>("CarPart").field("car", &CarPart::car);

    // SpawnCars returns a routine, so a bare member pointer would not give it a host; the lambda
    // does, and ignores its argument to match ArgKind::None.
    r.add<CarSpawner>("CarSpawner")
        .field("carPrefab", &CarSpawner::carPrefab)
        .field("spawnPoint", &CarSpawner::spawnPoint)
        .field("minCarAmountToStartSpawning", &CarSpawner::minCarAmountToStartSpawning)
        .field("carSpawnAmount", &CarSpawner::carSpawnAmount)
        .field("spawnInterval", &CarSpawner::spawnInterval)
        .field("maxCarsWillSpawn", &CarSpawner::maxCarsWillSpawn)
        // From a scene binding the batch runs on the spawner itself.
        .op("SpawnCars", eng::ArgKind::None,
            [](CarSpawner& s, const eng::OpArg&) { eng::startRoutine(s, s.SpawnCars()); });

    r.add<CarWandering>("CarWandering")
        .field("agent", &CarWandering::agent)
        .field("speed", &CarWandering::speed)
        .field("walkRadius", &CarWandering::walkRadius)
        .field("canDrive", &CarWandering::canDrive);

    r.add<CarPlace>("CarPlace")
        .field("carCollector", &CarPlace::carCollector)
        .field("maxCountOfMat_z", &CarPlace::maxCountOfMat_z)
        .field("maxCountOfMat_x", &CarPlace::maxCountOfMat_x)
        .field("distanceEachMaterialZ", &CarPlace::distanceEachMaterialZ)
        .field("distanceEachMaterialX", &CarPlace::distanceEachMaterialX)
        .field("distance_Y", &CarPlace::distance_Y);

    // ResetCrashedCars is bound by member pointer, so the call goes straight to the method with no
    // routine started for it.
    r.add<CarsRoad>("CarsRoad")
        .field("pathCreator", &CarsRoad::pathCreator)
        .field("roadStartPoint", &CarsRoad::roadStartPoint)
        .field("carPrefab", &CarsRoad::carPrefab)
        .field("carsCollector", &CarsRoad::carsCollector)
        .field("crashedCarsCollector", &CarsRoad::crashedCarsCollector)
        .op("ResetCrashedCars", &CarsRoad::ResetCrashedCars);

    // No fields: the waiting list is private run-time state that starts empty and is filled by
    // trigger events.
    r.add<Magnet>("Magnet");

    // A target set in the scene lasts only when setTargetAuto is off or the wreck has no parent or
    // a sibling index below 2; otherwise DelayRoutine replaces it, so index 5 ends up following
    // child 3. targetSavedPos is overwritten at each physics step while there is a target.
    // followSpeed is a duration, so a larger value gives a slower follow.
    r.add<Wobblinger>("Wobblinger")
        .field("setTargetAuto", &Wobblinger::setTargetAuto)
        .field("target", &Wobblinger::target)
        .field("followSpeed", &Wobblinger::followSpeed)
        .field("targetSavedPos", &Wobblinger::targetSavedPos);

    // Started through this binding, the checker is hosted by the ramp itself, unlike the
    // truck-hosted use that ramp.h describes.
    r.add<Ramp>("Ramp")
        .field("jumped", &Ramp::jumped)
        .field("jumpBack", &Ramp::jumpBack)
        .field("onJump", &Ramp::onJump)
        .field("NextOnJump", &Ramp::NextOnJump)
        .field("levelIndex", &Ramp::levelIndex)
        .op("OnJumpChecker", eng::ArgKind::None,
            [](Ramp& ramp, const eng::OpArg&) { eng::startRoutine(ramp, ramp.OnJumpChecker()); });

    r.add<CarJump>("CarJump")
        .field("ShakeAmplitude", &CarJump::ShakeAmplitude)
        .field("VirtualCamera", &CarJump::VirtualCamera)
        .field("virtualCameraNoise", &CarJump::virtualCameraNoise)
        // Bound in the scene (an animation event at the landing); runs on the CarJump.
        .op("Shake", eng::ArgKind::None,
            [](CarJump& j, const eng::OpArg&) { eng::startRoutine(j, j.Shake()); });

    // pickedUp and garbageAmount appear again under Garbage; each add has its own set of names, so
    // the two do not clash.
    r.add<GarbageItem>("GarbageItem")
        .field("pickedUp", &GarbageItem::pickedUp)
        .field("garbageAmount", &GarbageItem::garbageAmount)
        .field("garbageScript", &GarbageItem::garbageScript);

    r.add<Garbage>("Garbage")
        .field("pickedUp", &Garbage::pickedUp)
        .field("garbageAmount", &Garbage::garbageAmount)
        .field("materialType", &Garbage::materialType)
        .field("meshes", &Garbage::meshes)
        .field("garbageItems", &Garbage::garbageItems)
        .op("GoToPlayer", &Garbage::GoToPlayer);

    r.add<GarbagePlace>("GarbagePlace")
        .field("garbagePrefab", &GarbagePlace::garbagePrefab)
        .field("randomNumber", &GarbagePlace::randomNumber);

    using UC = UbaniCleaner;
    // The alias shortens the C++ side alone; the registered name stays whole. A scene that sets
    // cleaned to true switches the sweep off, since CleanRoutine skips such a district, and one
    // that sets none of the three count flags never starts it. openedAt_ and missingLogged_ are
    // left out on purpose of the list above a scene can set: they belong to one session and start
    // from their defaults.
    r.add<UC>("UbaniCleaner")
        .field("garbagePlace", &UC::garbagePlace)
        .field("garbagePlace1", &UC::garbagePlace1)
        .field("garbagePlace2", &UC::garbagePlace2)
        .field("garbagePlaceGoDownTime", &UC::garbagePlaceGoDownTime)
        .field("cleanParticle", &UC::cleanParticle)
        .field("cleanerCM", &UC::cleanerCM)
        .field("nextUbani", &UC::nextUbani)
        .field("cleaned", &UC::cleaned)
        .field("ubanOpened", &UC::ubanOpened)
        .field("oneGarbagePlace", &UC::oneGarbagePlace)
        .field("twoGarbagePlace", &UC::twoGarbagePlace)
        .field("threeGarbagePlace", &UC::threeGarbagePlace);
}

} // namespace game
