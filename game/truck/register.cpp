/*
 * Ties string names to the truck's enum, structure, components and operations, so that scene data
 * can fill and call them. The StackOrder names and the Vector3Int parts come first, then the three
 * components. Methods are bound by member pointer, except the bag routine, which a lambda starts
 * on the truck.
 */
#include "game/register.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/volume.h"
#include "engine/routine/routine.h"
#include "engine/scene/registry.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/truck/truck_stop_point.h"

namespace game {

void registerTruckTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    using SO = TruckController::StackOrder;
    // The letters give the order in which the axes fill. In a grid of 2 by 3 by 4, pickup 2 goes
    // one step up in y under xyz, but one step along z under xzy. A new value needs a name here
    // and a case in GetSlotPosition; without the case every pickup would land in the first slot.
    r.addEnum<SO>("StackOrder", {{"xyz", SO::xyz}, {"xzy", SO::xzy}});
    r.addStruct<Vector3Int>("Vector3Int")
        .field("x", &Vector3Int::x)
        .field("y", &Vector3Int::y)
        .field("z", &Vector3Int::z);

    using TC = TruckController;
    // The strings copy the members' spelling, stackerDimentions included, so correcting one side
    // alone would cut scene data off from its field. The scene must set mesh, magnet and each
    // entry of wheels, because the controller uses them without a null test, whereas gadmosayreli,
    // boardingArea and the indicators may stay empty. PutBagsOnTruck is declared with
    // ArgKind::Bool because std::get<bool> throws when the argument holds another type.
    r.add<TC>("TruckController")
        .field("truckMovement", &TC::truckMovement)
        .field("particleParent", &TC::particleParent)
        .field("upgradeParticle", &TC::upgradeParticle)
        .field("playerSpawnPoint", &TC::playerSpawnPoint)
        .field("boardingArea", &TC::boardingArea)
        // Boarding at start sets it; a scene value is overridden.
        .field("controllingByPlayer", &TC::controllingByPlayer)
        .field("activeTruckStopPoint", &TC::activeTruckStopPoint)
        .field("mesh", &TC::mesh)
        .field("plasticBagsOnTruck", &TC::plasticBagsOnTruck)
        .field("normalTrails", &TC::normalTrails)
        .field("fireTrails", &TC::fireTrails)
        .field("gadmosayreli", &TC::gadmosayreli)
        .field("baseMesh", &TC::baseMesh)
        .field("randTextPopUpPrefab", &TC::randTextPopUpPrefab)
        .field("randTextPopUpPoint", &TC::randTextPopUpPoint)
        .field("alertBox", &TC::alertBox)
        .field("indicatorsOn", &TC::indicatorsOn)
        .field("tutorialIndicator", &TC::tutorialIndicator)
        .field("shredderIndicator", &TC::shredderIndicator)
        .field("nextUbaniIndicator", &TC::nextUbaniIndicator)
        .field("stackOrder", &TC::stackOrder)
        .field("stackerDimentions", &TC::stackerDimentions)
        .field("slotDimentions", &TC::slotDimentions)
        .field("bagsSpawnPoint", &TC::bagsSpawnPoint)
        .field("carStacker", &TC::carStacker)
        .field("carStackers", &TC::carStackers)
        .field("truckUpgrades", &TC::truckUpgrades)
        .field("bagPrefab", &TC::bagPrefab)
        .field("wheels", &TC::wheels)
        .field("magnet", &TC::magnet)
        .field("mosadzrobiParts", &TC::mosadzrobiParts)
        .field("cpiCar", &TC::cpiCar)
        .field("health", &TC::health)
        .field("dangreuliMesh", &TC::dangreuliMesh)
        .field("normalMesh", &TC::normalMesh)
        .field("particleExplosionPlace", &TC::particleExplosionPlace)
        .op("ArrangePickups", &TC::ArrangePickups)
        // From a scene binding the bag routine runs on the truck.
        .op("PutBagsOnTruck", eng::ArgKind::Bool,
            [](TC& t, const eng::OpArg& a) { eng::startRoutine(t, t.PutBagsOnTruck(std::get<bool>(a))); })
        .op("TruckScaler", &TC::TruckScaler)
        .op("ScalingForBags", &TC::ScalingForBags)
        .op("ScalingWhenPlayerGetsInOutTruck", &TC::ScalingWhenPlayerGetsInOutTruck)
        .op("BoardingPulse", &TC::BoardingPulse)
        .op("GetInTruck", &TC::GetInTruck)
        .op("GetOutFromTruck", &TC::GetOutFromTruck)
        .op("SpawnRandTextPopup", &TC::SpawnRandTextPopup)
        .op("ShowFullText", &TC::ShowFullText)
        .op("ChangeCameraByIndex", &TC::ChangeCameraByIndex);

    // truckStopTriggerPoint is what AppearBustStopRoutine switches on again once the truck is more
    // than 10 units away from the stop.
    r.add<TruckStopPoint>("TruckStopPoint")
        .field("truckStopTriggerPoint", &TruckStopPoint::truckStopTriggerPoint)
        .op("OnTruckStop", &TruckStopPoint::OnTruckStop);

    using TM = TruckMovement;
    // groundLayer also serves TruckController::RoomOnFoot, which looks for ground under a step-out
    // spot with it. A mask that matches no ground makes each side fail, and the character then
    // steps out at the scene's own spot.
    r.add<TM>("TruckMovement")
        .field("characterController", &TM::characterController)
        .field("forwardChecker", &TM::forwardChecker)
        .field("groundLayer", &TM::groundLayer)
        .field("forwardCheckerGizmoColor", &TM::forwardCheckerGizmoColor)
        .field("mobrunebisTime", &TM::mobrunebisTime)
        .field("savedRot", &TM::savedRot)
        .field("moxvevisAngle", &TM::moxvevisAngle);
}

} // namespace game
