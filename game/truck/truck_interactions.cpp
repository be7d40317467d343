// The truck's side of the town's tagged trigger volumes: loose parts knocked off wrecked
// cars, the ramp jump and its landing, and the first arrival at the base.

#include <string>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_list.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/ramp.h"
#include "game/traffic/wobblinger.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

// The result points into the car's own lists, so it is good only as long as the car is. The four
// tags must match those in isSideTag: KnockOffParts dereferences the result without a test,
// relying on onTriggerEnter to let no other tag through.
const std::vector<eng::Ref<eng::Object>>* sidePartsOf(const Car& car, const eng::Object& side) {
    if (side.compareTag("CarLeft")) return &car.leftParts;
    if (side.compareTag("CarRight")) return &car.rightParts;
    if (side.compareTag("CarFront")) return &car.frontParts;
    if (side.compareTag("CarBack")) return &car.backParts;
    return nullptr;
}

bool isSideTag(const eng::Object& o) {
    return o.compareTag("CarLeft") || o.compareTag("CarRight") || o.compareTag("CarFront") ||
           o.compareTag("CarBack");
}

// Disabled bodies are skipped because Land switches the flying body off before destroying it; a
// jump that follows must not pick up a body on its way out.
eng::RigidBody* liveBody(eng::Object& o) {
    for (eng::RigidBody* b : o.getComponents<eng::RigidBody>())
        if (b->enabled()) return b;
    return nullptr;
}

void setWobble(const eng::Ref<eng::Object>& stacker, bool on) {
    if (!stacker) return;
    eng::Transform& s = stacker->transform();
    // Direct children alone are visited; a wreck without a Wobblinger is passed over.
    for (int i = 0; i < s.childCount(); ++i)
        if (auto* wobble = s.child(i).object().getComponent<Wobblinger>()) wobble->setEnabled(on);
}

} // namespace

void TruckController::onTriggerEnter(eng::Volume& other) {
    eng::Object& v = other.object();
    economyEnter(other); // waiting areas, docks, sites, money and the upgrade station come first
    // The truck's mover and trigger (and, in flight, the stack's volumes) each meet the volume:
    // the ramp, the landing and the base act once per visit.
    if (!trafficContacts.enter(other)) return;
    if (isSideTag(v)) KnockOffParts(other);
    if (v.compareTag("Ramp")) {
        if (Ramp* ramp = v.getComponent<Ramp>())
            eng::startRoutine(*this, RampJump(eng::Ref<Ramp>(ramp)));
        else
            eng::log::error("Ramp volume " + v.name() + " has no Ramp");
    }
    if (v.compareTag("OnJump")) Land();
    if (v.compareTag("Base") && GameController::instance) {
        GameController& flow = *GameController::instance;
        CarSpawner* spawner = flow.firstEverCarSpawner.get();
        if (spawner && spawner->object().activeInHierarchy()) {
            flow.enteredBase = true;
            eng::startRoutine(*this, spawner->SpawnCars());
        }
    }
}

void TruckController::onTriggerExit(eng::Volume& other) {
    economyExit(other);
    if (!trafficContacts.exit(other)) return;
    // Exits also come while the scene is being taken down, after the game controller is gone.
    if (other.object().compareTag("Base") && GameController::instance)
        GameController::instance->enteredBase = false;
}

void TruckController::KnockOffParts(eng::Volume& sideVolume) {
    eng::Object& side = sideVolume.object();
    // Drawn once for the whole side, so its parts all turn to the same angles. The point lies in
    // the unit sphere, so no component goes beyond 1 either way.
    const eng::Vec3 r = engine().random().insideUnitSphere();

    // Only a car already smashed loses parts; the side volume hangs three levels below it.
    eng::Transform* up1 = side.transform().parent();
    eng::Transform* up2 = up1 ? up1->parent() : nullptr;
    eng::Transform* up3 = up2 ? up2->parent() : nullptr;
    const Car* owner = up3 ? up3->object().getComponent<Car>() : nullptr;
    // This also ends a repeated touch: a used side volume has been unparented below, so up1 is
    // null, no owner is found and the parts are not launched twice.
    if (!owner || !owner->smashed) return;

    // The hierarchy above answered whether the car is smashed; the car that is acted on comes from
    // the side's CarPart link.
    const CarPart* link = side.getComponent<CarPart>();
    Car* car = link ? link->car.get() : nullptr;
    if (!car) {
        eng::log::error("Car side volume " + side.name() + " has no CarPart with its car");
        return;
    }
    if (car->carWandering) car->carWandering->canDrive = false;

    GameManager& gm = *GameManager::instance;
    const std::vector<eng::Ref<eng::Object>>& parts = *sidePartsOf(*car, side);
    for (const eng::Ref<eng::Object>& entry : parts) {
        eng::Object* part = entry.get();
        if (!part) continue;
        eng::tween::rotate(*part, r, 0.1f);
        eng::RigidBody* body = part->getComponent<eng::RigidBody>();
        if (body) {
            // Must come before the impulse, since a kinematic body does not react to one.
            body->isKinematic = false;
            body->addImpulse(part->transform().forward() * gm.forcePowerOnCarParts +
                             eng::kUp * gm.forcePowerZevitCarParts);
        }
        // Parts without a rigid body sink as well. The truck hosts the routine, not the car.
        eng::startRoutine(*this, PartsGoDown(eng::Ref<eng::Object>(part)));
    }

    // A side volume is used once: it leaves the car for the fallen parts' layer.
    if (side.transform().parent()) {
        side.transform().setParent(nullptr, true);
        // Set after unparenting: with no parent left, a local scale of 1 is also the world scale.
        side.transform().setLocalScale(eng::Vec3(1));
        // A missing catalog service is treated like a missing layer: the error is logged and the
        // side keeps the layer it had.
        const eng::SceneCatalog* catalog = engine().findService<eng::SceneCatalog>();
        if (std::optional<int> layer = catalog ? catalog->layer("DestroyedCarParts") : std::nullopt)
            side.setLayer(*layer);
        else
            eng::log::error("No layer named DestroyedCarParts for " + side.name());
    }
}

// A truck already in flight gets its present body back, so a second ramp adds its impulse to that
// one instead of creating another.
eng::RigidBody& TruckController::AddBody() {
    if (eng::RigidBody* b = liveBody(object())) return *b;
    return object().addComponent<eng::RigidBody>();
}

void TruckController::SetDriving(bool driving) {
    if (auto* mover = object().getComponent<eng::CharacterMover>()) mover->setEnabled(driving);
    if (truckMovement) truckMovement->setEnabled(driving);
    if (UIController::instance && UIController::instance->inGamePanel &&
        UIController::instance->inGamePanel->joystick)
        UIController::instance->inGamePanel->joystick->object().setActive(driving);
}

eng::Routine TruckController::RampJump(eng::Ref<Ramp> ramp) {
    eng::startRoutine(*this, ramp->OnJumpChecker());
    const bool back = ramp->jumpBack;
    // The stack rides rigidly through the air.
    setWobble(carStacker, false);
    SetDriving(false);
    eng::tween::rotate(object(), eng::Vec3(-20, back ? 180 : 0, 0), 0.2f);
    eng::RigidBody& body = AddBody();
    for (size_t i = 0; i < normalTrails.size(); ++i) {
        if (normalTrails[i]) normalTrails[i]->setActive(false);
        if (i < fireTrails.size() && fireTrails[i]) fireTrails[i]->setActive(true);
    }
    // The push follows the world's axes: ramps face along z.
    const GameManager& gm = *GameManager::instance;
    body.addImpulse(eng::kUp * static_cast<float>(gm.jumpPower) +
                    (back ? eng::kBack : eng::kForward) * static_cast<float>(gm.forwardPower));
    const eng::Object* landing = ramp->NextOnJump.get();
    eng::startRoutine(*this,
                      LandingGuard(landings, ramp->transform().position().y,
                                   landing ? std::optional(landing->transform().position()) : std::nullopt));
    co_await eng::WaitSeconds{0.2f};
}

eng::Routine TruckController::LandingGuard(int landingsBefore, float groundHeight,
                                           std::optional<eng::Vec3> landingAt) {
    while (landings == landingsBefore) {
        co_await eng::NextFrame{};
        if (landings != landingsBefore) co_return;
        eng::RigidBody* body = liveBody(object());
        if (!body) co_return; // taken down some other way
        if (body->velocity().y < 0 && transform().position().y < groundHeight) {
            eng::log::warning("The truck came down beside the ramp's landing; it drives on from there");
            eng::Vec3 at = transform().position();
            at.y = groundHeight;
            // Off the town's edge there is no ground to drive on, and a truck set down there
            // could never move again (a jump taken backwards over the ramp flies that far).
            if (landingAt && !groundUnder(at)) {
                eng::log::warning("The truck came down off the town; it is set down on the ramp's landing");
                at = eng::Vec3(landingAt->x, groundHeight, landingAt->z);
            }
            transform().setPosition(at);
            Land();
            co_return;
        }
    }
}

bool TruckController::groundUnder(eng::Vec3 at) {
    const TruckMovement* movement = truckMovement.get();
    if (!movement) return true; // nothing to drive with, so nothing to strand
    // A column from a little above the wheels to well below them.
    return engine().service<eng::PhysicsService>().checkBox(
        at - eng::Vec3(0, 1, 0), eng::Vec3(0.5f, 1.5f, 0.5f), movement->groundLayer);
}

void TruckController::Land() {
    ++landings;
    if (eng::RigidBody* body = liveBody(object())) {
        body->setEnabled(false);
        scene().destroy(*body);
    }
    SetDriving(true);
    GameManager::instance->vfxManager.SpawnVfx("CarFallsOnGround", transform().position());
    for (size_t i = 0; i < normalTrails.size(); ++i) {
        if (normalTrails[i]) normalTrails[i]->setActive(true);
        if (i < fireTrails.size() && fireTrails[i]) fireTrails[i]->setActive(false);
    }
    setWobble(carStacker, true);
}

} // namespace game
