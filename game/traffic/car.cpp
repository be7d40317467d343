/*
 * Runs a traffic car from driving through being hit and wrecked to riding on the truck's stack.
 * Contacts arrive in onTriggerEnter and lead to HitStep, which shoves the car and takes health, or
 * to Knockback, which throws the truck back instead. Each frame update watches a smashed car for
 * ground contact, to right it and let it drive again, and turns a car without health into a wreck
 * through WreckLook and Explode. GoToPlayer then hands the car to the stack; its onTruck flag ends
 * the wreck handling in update.
 */
#include "game/traffic/car.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/camera/camera_shaker.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/wobblinger.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

constexpr float kKnockbackSwell = 0.3f; // seconds of each half of the car's swell

// Skips disabled bodies, so one that RemoveBodyAfter has switched off is not picked up again.
eng::RigidBody* liveBody(eng::Object& o) {
    for (eng::RigidBody* b : o.getComponents<eng::RigidBody>())
        if (b->enabled()) return b;
    return nullptr;
}

// A body the truck gets for a hop or a crash; one it already has is used again.
eng::RigidBody& bodyOn(eng::Object& o) {
    if (eng::RigidBody* b = liveBody(o)) return *b;
    return o.addComponent<eng::RigidBody>();
}

void setShown(const eng::Ref<eng::Object>& o, bool shown) {
    if (o) o->setActive(shown);
}

void hideJoystick() {
    if (UIController::instance && UIController::instance->inGamePanel &&
        UIController::instance->inGamePanel->joystick)
        UIController::instance->inGamePanel->joystick->object().setActive(false);
}

} // namespace

// Records the full health that HitStep measures damage against and the scale that Knockback
// returns to, so both must hold their scene values by now.
void Car::start() {
    maxHealth = health;
    eng::startRoutine(*this, CheckIfCarCanDrive());
    startScale = transform().localScale();
}

eng::Routine Car::CheckIfCarCanDrive() {
    if (destroyed) co_await eng::WaitUntil{[this] { return !destroyed; }};
    co_await eng::WaitSeconds{3.0f};
    setCanDrive(true);
}

void Car::setCanDrive(bool canDrive) {
    // A car without wandering (a parked one) simply never drives.
    CarWandering* w = carWandering.get();
    // This return also skips the body switch below, so a car without wandering keeps its body's
    // kinematic setting.
    if (!w) return;
    w->canDrive = canDrive;
    // Its body rode kinematic with the agent; a stopped car can be shoved and fall again. A car
    // on the truck keeps the kinematic body the flight gave it.
    if (!canDrive && !onTruck)
        if (eng::RigidBody* body = liveBody(object())) body->isKinematic = false;
}

// ---- contacts ------------------------------------------------------------------

void Car::onTriggerEnter(eng::Volume& other) {
    const bool tagged = other.object().compareTag("AiCarObstacle");
    const int level = GameManager::instance->levelUpgradeIndex;
    const eng::Ref<eng::Object> obstacle(&other.object());

    // At level 1 a tagged obstacle damages the car; below 0 the truck is knocked back, unless
    // canHit shows that a knockback has just begun. The forCPI case below differs in that level 0
    // also knocks back, and in that it returns.
    if (sceneSeven) {
        if (tagged && !destroyed && level == 1)
            HitStep(other);
        else if (level < 0 && !canHit)
            eng::startRoutine(*this, Knockback(obstacle));
    }
    if (forCPI) {
        if (tagged && !destroyed && level == 1)
            HitStep(other);
        else if (level <= 0 && !canHit)
            eng::startRoutine(*this, Knockback(obstacle));
        return;
    }
    // HitStep does not set destroyed, which waits for Explode in update, so the check further down
    // still passes. With truckDamage 1 such a contact costs a car with 3 health 2 of it.
    if (tagged && !destroyed && forPlayerCarDestroying) {
        WreckTruck(other);
        HitStep(other);
    }
    // The staged cars above hit a second time here; the second hit only costs health while
    // some is left.
    if (tagged && !destroyed) HitStep(other);
}

void Car::HitStep(eng::Volume& other) {
    GameManager& gm = *GameManager::instance;
    if (GameController::instance && GameController::instance->cameraShaker)
        eng::startRoutine(*this, GameController::instance->cameraShaker->HitShake());
    gm.hapticManager.PlayHaptic("Truck Attack");
    gm.vfxManager.SpawnVfx("CarHit", transform().position());

    // Arms the ground check in CheckForGadmotrialeba.
    smashed = true;
    // Has to precede the impulse: it makes a driving car's body non-kinematic, and a kinematic
    // body does not respond to impulses.
    setCanDrive(false);

    if (eng::RigidBody* body = liveBody(object()))
        body->addImpulse(other.transform().forward() * gm.forcePowerOnSmash + eng::kUp * gm.ForcePowerZevit);
    else
        eng::log::error("Car " + object().name() + " has no rigid body to shove");

    const ReducedMotion& motion = ReducedMotion::of(engine());
    if (gm.usePunchScale)
        eng::tween::punchScale(object(), motion.punch(transform().localScale() * gm.punchScaler), 0.15f, 10,
                               1);
    // Punches the truck's first child, leaving the scale of the truck's root alone.
    if (TruckController* truck = TruckController::instance.get();
        truck && truck->transform().childCount() > 0)
        eng::tween::punchScale(truck->transform().child(0), motion.punch(eng::Vec3(0.1f)), 0.35f, 10, 1);

    // A car with no health left still gets the shove and effects above, but its health and damage
    // stage stay as they are.
    if (health < 1) return;
    health -= gm.truckDamage;
    // With maxHealth 3 and truckDamage 1, health 2 meets 3 / 1.5 = 2 and picks stage 0, health 1
    // picks stage 1 and health 0 picks stage 2. While health is above the threshold, damageIndex
    // keeps the value it had.
    if (static_cast<float>(maxHealth) / 1.5f >= static_cast<float>(health)) damageIndex = 0;
    if (health < 2) damageIndex = health == 1 ? 1 : 2;
    ShowDamageStage();
}

bool Car::stageInRange(int index) {
    if (index >= 0 && index < static_cast<int>(carDamageStage.size())) return true;
    // A scene fault: the car needs 3 stages and a start index among them. Said once per car.
    if (!stageErrorLogged_)
        eng::log::error("Car " + object().name() + " has no damage stage " + std::to_string(index) +
                        " (it has " + std::to_string(carDamageStage.size()) + ")");
    stageErrorLogged_ = true;
    return false;
}

void Car::ShowDamageStage() {
    if (!stageInRange(damageIndex)) return;
    setShown(carDamageStage[static_cast<size_t>(damageIndex)], true);
    // Hides just the stage before. If a hit jumps from stage 0 to 2, stage 0 stays visible until
    // WreckLook hides both lower stages.
    if (damageIndex >= 1) setShown(carDamageStage[static_cast<size_t>(damageIndex - 1)], false);
}

// Only a truck with cpiCar set loses health here. Going down from 5, it keeps its normal mesh at
// 4, shows the damaged one at 3 and 2, and is wrecked at 1, not at 0.
void Car::WreckTruck(eng::Volume& other) {
    TruckController& truck = *TruckController::instance;
    if (truck.cpiCar) truck.health -= 1;
    if (truck.health <= 3) {
        setShown(truck.dangreuliMesh, true);
        setShown(truck.normalMesh, false);
    }
    if (truck.health > 1) return;

    // The truck is done for: it stops, burns and is thrown up.
    eng::Object& t = truck.object();
    // The mover and the movement script are switched off before the body gets its impulse, so they
    // do not steer against the throw.
    if (auto* mover = t.getComponent<eng::CharacterMover>()) mover->setEnabled(false);
    if (truck.truckMovement) truck.truckMovement->setEnabled(false);
    hideJoystick();
    if (truck.particleExplosionPlace) {
        if (eng::Ref<eng::Object> fx = GameManager::instance->vfxManager.SpawnVfx(
                "CarExplosion", truck.particleExplosionPlace->transform().position()))
            fx->transform().setLocalScale(eng::Vec3(5));
    }
    if (truck.dangreuliMesh) {
        if (auto* burn = truck.dangreuliMesh->getComponent<eng::Animator>()) {
            burn->setEnabled(true);
            burn->setBool("Burnt", true);
        }
    }
    eng::RigidBody& body = bodyOn(t);
    body.addImpulse(other.transform().forward() + eng::kUp * GameManager::instance->ForcePowerZevit);
    eng::startRoutine(*this, RemoveBodyAfter(eng::Ref<eng::Component>(&body), 1.338f));
}

eng::Routine Car::RemoveBodyAfter(eng::Ref<eng::Component> body, float seconds) {
    co_await eng::WaitSeconds{seconds};
    // The body may have gone during the wait, for instance through another removal routine, since
    // bodyOn reuses a live body.
    if (!body) co_return;
    body->setEnabled(false);
    body->scene().destroy(*body);
}

eng::Routine Car::Knockback(eng::Ref<eng::Object> obstacle) {
    // The obstacle hangs two levels below the truck.
    eng::Transform* parent = obstacle ? obstacle->transform().parent() : nullptr;
    // The chain is checked before anything changes, so a volume that does not hang under a truck
    // costs no health and moves nothing.
    eng::Transform* grand = parent ? parent->parent() : nullptr;
    TruckController* truckHere = grand ? grand->object().getComponent<TruckController>() : nullptr;
    if (!truckHere) {
        eng::log::error("Car " + object().name() + ": no truck two levels above " +
                        (obstacle ? obstacle->name() : std::string("the entering volume")) +
                        ", no knockback");
        co_return;
    }
    eng::Object& t = grand->object();

    TruckController& truck = *TruckController::instance;
    if (truck.cpiCar) {
        truck.health -= 1;
        if (truck.health <= 3) {
            setShown(truck.dangreuliMesh, true);
            setShown(truck.normalMesh, false);
        }
    }
    const eng::Vec3 s = transform().localScale();
    GameManager& gm = *GameManager::instance;
    // Up and against the truck's own forward direction, so it hops backwards off the car.
    bodyOn(t).addImpulse(eng::kUp * static_cast<float>(gm.knockbackJumpPower) -
                         t.transform().forward() * static_cast<float>(gm.knockbackPower));
    if (auto* mover = t.getComponent<eng::CharacterMover>()) mover->setEnabled(false);
    if (auto* movement = t.getComponent<TruckMovement>()) {
        movement->setEnabled(false);
        movement->moving = false;
    }
    hideJoystick();
    gm.vfxManager.SpawnVfx("Knockback", obstacle->transform().position());

    eng::Ref<eng::Object> self(&object());
    // The swell ends at the scale recorded in start, not at the current one, so a knockback that
    // begins during an earlier swell cannot leave the car enlarged.
    const eng::Vec3 back = startScale;
    eng::tween::scale(object(), s + ReducedMotion::of(engine()).punch(eng::Vec3(0.5f)), kKnockbackSwell)
        .onComplete([self, back] {
            if (self) eng::tween::scale(*self, back, kKnockbackSwell);
        });

    eng::BoxVolume* box = object().getComponent<eng::BoxVolume>();
    if (box) box->setEnabled(false);
    // While true, canHit blocks a new knockback in onTriggerEnter. It is set before the box comes
    // back on, so if that reports the obstacle as entering again, no second knockback starts.
    canHit = true;
    if (box) box->setEnabled(true);
    co_await eng::WaitSeconds{0.3f};

    // Knockbacks are possible again after 0.3 seconds; the plane then shows from 0.3 to 1.2
    // seconds after the hit.
    canHit = false;
    const eng::Ref<eng::Object> plane =
        GameController::instance ? GameController::instance->mainJumpOnPlane : nullptr;
    setShown(plane, true);
    co_await eng::WaitSeconds{0.9f};
    setShown(plane, false);
}

// ---- each frame ----------------------------------------------------------------

void Car::CheckForGadmotrialeba() {
    if (!smashed) return;
    const eng::Object* box = amotrialebuliChecker.get();
    if (!box) {
        if (!checkerErrorLogged_) eng::log::error("Car " + object().name() + " has no amotrialebuliChecker");
        checkerErrorLogged_ = true;
        return;
    }
    const eng::Transform& t = box->transform();
    // The marker object's own position, scale and rotation form the test box, so reshaping it in
    // the scene changes when the car counts as landed.
    if (!engine().service<eng::PhysicsService>().checkOrientedBox(t.position(), t.localScale(), t.rotation(),
                                                                  groundChecker))
        return;
    // Cleared before scheduling, otherwise each further frame on the ground would queue another
    // ResetRotation. That method is named by a string, which has to follow a rename.
    smashed = false;
    eng::invokeLater(*this, "ResetRotation", GameManager::instance->resetRotationInSeconds);
}

void Car::update() {
    CheckForGadmotrialeba();
    if (forCPI) {
        const eng::Vec3 p = transform().position();
        // Holds the car at or below height 0, so the upward part of a hit cannot lift it.
        if (p.y > 0) transform().setPosition(eng::Vec3(p.x, 0, p.z));
    }
    if (health > 0) return;
    // Runs before Explode, so on the first wreck frame the push for the loose parts is taken from
    // an already levelled car.
    if (!onTruck) WreckLook();
    if (!destroyed && !onTruck) Explode();
}

// Repeats each frame until pickup. That way a late setCanDrive(true), from the start routine or
// from a righting tween still under way, lasts no longer than the next update.
void Car::WreckLook() {
    // At zero health HitStep has left damageIndex at 2, so this hides stages 1 and 0 and keeps the
    // wreck stage.
    for (int k = damageIndex - 1; k >= damageIndex - 2; --k)
        if (stageInRange(k)) setShown(carDamageStage[static_cast<size_t>(k)], false);
    setCanDrive(false);
    if (burnAnimator) burnAnimator->setBool("Burnt", true);
    transform().setLocalEulerAngles(eng::Vec3(0));
}

void Car::Explode() {
    GameManager& gm = *GameManager::instance;
    if (GameController::instance && GameController::instance->cameraShaker)
        eng::startRoutine(*this, GameController::instance->cameraShaker->Shake());
    gm.vfxManager.SpawnVfx("CarExplosion", transform().position());
    if (burnAnimator) burnAnimator->setBool("Burnt", true);
    // Makes the explosion happen once, and stops further contacts from reaching HitStep.
    destroyed = true;
    setCanDrive(false);
    eng::startRoutine(*this, CanBeStucked());

    // Computed once, so the parts all get the same push.
    const eng::Vec3 push = transform().forward() * gm.forcePowerOnSmash + eng::kUp * gm.ForcePowerZevit;
    for (const eng::Ref<eng::Object>& entry : partsAfterDestroyed) {
        eng::Object* part = entry.get();
        if (!part) continue;
        eng::RigidBody* body = part->getComponent<eng::RigidBody>();
        // The body must be non-kinematic before the push, and the volumes go off first so the
        // parts do not collide with the car or each other.
        if (body) body->isKinematic = false;
        if (auto* box = part->getComponent<eng::BoxVolume>()) box->setEnabled(false);
        if (auto* sphere = part->getComponent<eng::SphereVolume>()) sphere->setEnabled(false);
        if (body) body->addImpulse(push);
        part->transform().setParent(nullptr, true);
        if (TruckController::instance)
            eng::startRoutine(*this, TruckController::instance->PartsGoDown(eng::Ref<eng::Object>(part)));
    }
}

eng::Routine Car::CanBeStucked() {
    co_await eng::WaitSeconds{GameManager::instance->timeAfterCarCanBeStacked};
    canBeStacked = true;
}

void Car::ResetRotation() {
    // A car that lost its last health during the delay is left to WreckLook and must not drive
    // again.
    if (health < 1) return;
    const eng::Ref<Car> self(this);
    eng::tween::rotate(object(), eng::Vec3(0), amotrialebisDro).onComplete([self] {
        if (self) self->setCanDrive(true);
    });
}

// ---- onto the truck -----------------------------------------------------------

void Car::GoToPlayer() {
    GameManager& gm = *GameManager::instance;
    TruckController& truck = *TruckController::instance;
    eng::Transform& stacker = truck.carStacker->transform();

    if (carWandering) carWandering->setEnabled(false);
    // Set ahead of the remaining steps: from here update no longer zeroes the rotation, and
    // setCanDrive no longer makes the body non-kinematic, either of which would disturb the
    // flight.
    onTruck = true;
    if (burnAnimator) burnAnimator->setBool("Burnt", false);
    if (TutorialController::instance)
        TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kFirstWreck, true, true);

    // Pitch and roll targets are the quaternion's components read as degrees: within about a
    // degree of level.
    const eng::Quat q = transform().rotation();
    // For example, a car tipped 90 degrees about x has q.x near 0.707 and so aims for a pitch of
    // 0.7 degrees.
    const float qx = q.x;
    const float qz = q.z;
    const float yaw = engine().random().range(-gm.maxRotationOnStacked, gm.maxRotationOnStacked);

    pickedUp = true;
    gm.playerCarAmount += 1;

    // Physics must let go of the car, or gravity and contacts would work against the tweens.
    if (eng::RigidBody* body = liveBody(object())) body->isKinematic = true;
    if (auto* box = object().getComponent<eng::BoxVolume>()) {
        box->setEnabled(false);
        scene().destroy(*box);
    }

    transform().setParent(&stacker, true);
    // Counted after the car has joined, so it includes the car itself: with two children already
    // there n is 3, and a distanceEachCars of 0.5 puts it at height 1.5. The first car thus sits
    // one step above the stacker's origin.
    const int n = stacker.childCount();
    const eng::Ref<Car> self(this);
    eng::tween::localMove(object(), eng::Vec3(0, static_cast<float>(n) * gm.distanceEachCars, 0),
                          gm.magnetTime)
        .ease(eng::Ease::Linear)
        .onComplete([self] {
            // The car may be gone by the time the flight ends.
            if (!self) return;
            if (self->particlePos)
                GameManager::instance->vfxManager.SpawnVfx("CarStacking",
                                                           self->particlePos->transform().position());
            // Wobbling starts on arrival, so it does not compete with the move for the car's
            // transform.
            if (auto* wobble = self->object().getComponent<Wobblinger>()) wobble->setEnabled(true);
        });
    eng::tween::localRotate(object(), eng::Vec3(qx, yaw, qz), gm.magnetTime);
    eng::tween::scale(object(), gm.stackedCarScaleValue, gm.stackCarScalingTime);

    // Needs the count already raised above, so the display includes this car.
    UIController::instance->inGamePanel->UpdateMaterialCountTxt(gm.playerCarAmount, false,
                                                                GameController::MaterialTypes::Car);
}

} // namespace game
