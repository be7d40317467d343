// The truck's side of the economy: what it does when it meets the town's waiting areas,
// building docks, construction sites, money items and the upgrade station.

#include <string>

#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/volume.h"
#include "engine/tween/tween.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/economy/building_port.h"
#include "game/economy/construction.h"
#include "game/economy/construction_paying.h"
#include "game/economy/money_item.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_building.h"
#include "game/truck/truck_controller.h"

namespace game {

namespace {
// For tags whose behaviour the scene must supply: a volume without it is named in the log.
template <class T> T* required(eng::Volume& volume, const char* tag) {
    // The result may still be null after the log line, so each caller tests it before use. Tags
    // whose behaviour is optional skip this helper and call getComponent directly, which passes
    // over a missing one in silence.
    T* found = volume.object().getComponent<T>();
    if (!found)
        eng::log::error(std::string("\"") + tag + "\" volume " + volume.object().name() +
                        " has no behaviour to call");
    return found;
}

// Does nothing on a truck without a mover. TruckMovement::Move also returns early while the mover
// is off, so this one switch stops both steering and falling.
void enableMover(TruckController& truck, bool on) {
    if (eng::CharacterMover* mover = truck.object().getComponent<eng::CharacterMover>())
        mover->setEnabled(on);
}
} // namespace

void TruckController::economyEnter(eng::Volume& other) {
    // With mover and trigger both meeting a money item, the second enter ends here; otherwise
    // GoToPlayer would be called twice for one visit.
    if (!economyContacts.enter(other)) return;
    eng::Object& o = other.object();
    if (o.compareTag("TriggerPoint"))
        if (auto* point = required<TriggerPoint>(other, "TriggerPoint")) point->StartPreparing(false);
    if (o.compareTag("BuildingPort"))
        if (auto* port = o.getComponent<BuildingPort>()) port->StartPreparing();
    if (o.compareTag("Construction"))
        if (auto* site = o.getComponent<Construction>()) {
            site->ScaleUpPriceBox();
            StartBuildingConstruction(*site);
        }
    if (o.compareTag("Money"))
        if (auto* money = o.getComponent<MoneyItem>()) money->GoToPlayer();
    if (o.compareTag("UpgradeBuilding"))
        if (auto* station = required<UpgradeBuilding>(other, "UpgradeBuilding")) {
            // The glide runs on as a routine over the next second, while the panel, camera and
            // collider below are dealt with at once.
            eng::startRoutine(*this, PlaceCarOnUpgrade());
            station->ShowUpgradePanel();
            CinemachineController& director = *CinemachineController::instance;
            if (station->isUpgradePlace && director.truckUpgrade_CM)
                director.ChangeCameraToTarget(director.truckUpgrade_CM->object());
            if (station->collider) station->collider->setEnabled(true);
        }
}

void TruckController::economyExit(eng::Volume& other) {
    // Must count the same volumes as economyEnter. Two enters and one exit leave a contact open,
    // so when PlaceCarOnUpgrade switches the mover off, the panel stays up as long as the trigger
    // is still inside.
    if (!economyContacts.exit(other)) return;
    eng::Object& o = other.object();
    if (o.compareTag("TriggerPoint"))
        if (auto* point = required<TriggerPoint>(other, "TriggerPoint")) point->StopPreparing(false);
    if (o.compareTag("BuildingPort"))
        if (auto* port = o.getComponent<BuildingPort>()) port->StopPreparing();
    if (o.compareTag("Construction"))
        if (auto* site = o.getComponent<Construction>()) {
            site->ScaleDownPriceBox();
            LeaveConstruction(site);
        }
    if (o.compareTag("UpgradeBuilding"))
        if (auto* station = required<UpgradeBuilding>(other, "UpgradeBuilding")) {
            station->HideUpgradePanel();
            // Exits also come while the town is taken down, after the camera director has gone.
            if (station->isUpgradePlace && CinemachineController::instance)
                CinemachineController::instance->RemoveCameraFromTarget();
            if (station->collider) station->collider->setEnabled(false);
            // Comes after the station's camera is released, so that the truck's own camera for its
            // level is the one picked last.
            ChangeCameraByIndex();
            // PlaceCarOnUpgrade left this true; flipping it to false lets the next visit take the
            // controls again.
            control = !control;
        }
}

void TruckController::StartBuildingConstruction(Construction& construction) {
    // A site entered while another is being paid is only noted in sitesStoodIn; LeaveConstruction
    // picks it up later.
    if (sitesStoodIn.enter(construction)) startPaying(construction);
}

void TruckController::StopBuildingConstruction() {
    if (payingRoutine) eng::stopRoutine(*this, payingRoutine);
}

// Say the truck pays into A and also stands in B. Leaving B gives no next site while A is still
// being paid, so the routine runs on untouched. Leaving A gives B: A's routine is stopped, then
// B's is started. With no site left, paying just stops.
void TruckController::LeaveConstruction(const Construction* construction) {
    Construction* next = sitesStoodIn.leave(construction);
    if (!next && sitesStoodIn.paying()) return; // still paying into another site
    StopBuildingConstruction();
    if (next) startPaying(*next);
}

void TruckController::startPaying(Construction& construction) {
    eng::startRoutine(*this, IncreasePerMoneyCountRoutine());
    // Only one handle is kept, so an earlier paying routine has to be stopped before this
    // overwrites it, as LeaveConstruction does.
    payingRoutine =
        eng::startRoutine(*this, StartBuildingConstructionRoutine(eng::Ref<Construction>(&construction)));
}

eng::Routine TruckController::IncreasePerMoneyCountRoutine() {
    return rampPerStepAmount(perReceiveBoxCount);
}

eng::Routine TruckController::StartBuildingConstructionRoutine(eng::Ref<Construction> construction) {
    // The callback holds refs, not raw pointers, because truck or site may be gone by the time it
    // runs. A lost truck is skipped; a lost site is passed on as null, which LeaveConstruction
    // accepts.
    return payIntoConstruction(construction, perReceiveBoxCount,
                               [self = eng::Ref<TruckController>(this), site = construction] {
                                   if (self) self->LeaveConstruction(site.get());
                               });
}

eng::Routine TruckController::PlaceCarOnUpgrade() {
    if (!control) {
        control = true;
        // An active mover would work against the tween that places the truck.
        enableMover(*this, false);
        // TruckMovement::fixedUpdate returns at once while this is false. It is also what
        // refreshes "Moving", so the flag is cleared by hand below or the body would keep its
        // driving animation.
        controllingByPlayer = false;
        if (eng::Animator* animator = mesh ? mesh->getComponent<eng::Animator>() : nullptr)
            animator->setBool("Moving", false);
    }
    if (const eng::Ref<eng::Object>& place = GameController::instance->carUpgradePlace) {
        eng::tween::move(object(), place->transform().position(), 1);
        // The place's own angles, taken as the truck's world angles.
        eng::tween::rotate(object(), place->transform().localEulerAngles(), 1);
    } else {
        eng::log::error("GameController.carUpgradePlace is not set: the truck stays where it is");
    }
    // Matches the one-second length of both tweens, so driving resumes as the glide ends. Without
    // a place to glide to, the wait still runs and control still comes back.
    co_await eng::WaitSeconds{1};
    enableMover(*this, true);
    controllingByPlayer = true;
}

} // namespace game
