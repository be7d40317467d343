// Boarding and leaving the truck. The character rides hidden and still under the seat
// (its object is switched off there), and steps out beside the truck at its spawn point.

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/volume.h"
#include "engine/scene/scene.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/character/player_controller.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/truck/truck_stop_point.h"

namespace game {

namespace {
constexpr float kStopAppearDistance = 10;
// Room for the character on foot: a box about its size, lifted clear of the ground and kerbs.
constexpr eng::Vec3 kRoomHalf{0.5f, 0.9f, 0.5f};
constexpr float kRoomLift = 1.2f;
// Ground is looked for this far under a spot.
constexpr eng::Vec3 kFeetHalf{0.3f, 0.3f, 0.3f};
constexpr float kFeetDrop = 0.25f;

bool inside(const eng::Transform& t, const eng::Transform& root) {
    for (const eng::Transform* p = &t; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

void follow(eng::Object& target, bool targetIsPlayer) {
    CinemachineController* director = CinemachineController::instance.get();
    if (!director || !director->cameraController || !director->truckCam) return;
    director->cameraController->SetTargetChar(target, targetIsPlayer);
}

void showIndicator(const eng::Ref<Indicator>& indicator, bool shown) {
    if (indicator) indicator->object().setActive(shown);
}
} // namespace

void TruckController::GetInTruck() {
    BoardingPulse();
    if (mesh->transform().childCount() > 0) follow(mesh->transform().child(0).object(), false);

    // A town without a character on foot still starts at the wheel.
    if (PlayerController* player = PlayerController::instance.get(); player && !gadmosayreli) {
        // The game goes on with the character where it stands.
        eng::log::warning("TruckController has no gadmosayreli; the character stays where it is");
    } else if (player) {
        eng::Object& character = player->object();
        character.transform().setParent(&gadmosayreli->transform(), true);
        character.transform().setLocalPosition(eng::Vec3(0));
        character.setActive(false);
    }

    controllingByPlayer = true;
    if (indicatorsOn) {
        showIndicator(shredderIndicator, true);
        showIndicator(nextUbaniIndicator, true);
    }
    if (activeTruckStopPoint) eng::startRoutine(*this, AppearBustStopRoutine());
}

eng::Routine TruckController::AppearBustStopRoutine() {
    const eng::Ref<TruckStopPoint> stop = activeTruckStopPoint;
    // Held in a local: a waiter with a heap-held test must not be a temporary of the co_await.
    eng::WaitUntil away{[this, stop] {
        return !stop ||
               glm::length(transform().position() - stop->transform().position()) > kStopAppearDistance;
    }};
    co_await away;
    if (stop && stop->truckStopTriggerPoint) stop->truckStopTriggerPoint->object().setActive(true);
}

void TruckController::GetOutFromTruck() {
    PlayerController* player = PlayerController::instance.get();
    if (!player) {
        eng::log::error("GetOutFromTruck: there is no character to step out");
        return;
    }
    eng::Object& character = player->object();
    character.transform().setParent(nullptr, true);
    BoardingPulse();
    follow(character, true);

    PlaceStepOutSpots();
    const eng::Vec3 spawn = playerSpawnPoint->transform().position();
    // The seat rides in the body, so a body squashed by a pulse holds it low: the character
    // never steps out under the ground the truck stands on.
    const float y = std::max(character.transform().position().y, spawn.y);
    character.transform().setPosition(eng::Vec3(spawn.x, y, spawn.z));
    character.setActive(true);

    controllingByPlayer = false;
    if (indicatorsOn) {
        showIndicator(nextUbaniIndicator, false);
        showIndicator(shredderIndicator, false);
    }
    for (eng::Transform* bag : plasticBagsOnTruck->transform().children())
        scene().destroy(bag->object());
}

bool TruckController::RoomOnFoot(eng::Vec3 at) const {
    const eng::PhysicsService& physics = engine().service<eng::PhysicsService>();
    if (truckMovement && !physics.checkBox(at - eng::Vec3(0, kFeetDrop, 0), kFeetHalf,
                                           truckMovement->groundLayer, eng::QueryTriggers::Ignore))
        return false;
    const PlayerController* player = PlayerController::instance.get();
    for (const eng::Volume* v : physics.overlapBox(at + eng::Vec3(0, kRoomLift, 0), kRoomHalf,
                                                   eng::LayerMask::all(), eng::QueryTriggers::Ignore)) {
        const eng::Transform& owner = v->object().transform();
        if (inside(owner, transform()) || (player && inside(owner, player->transform()))) continue;
        return false;
    }
    return true;
}

void TruckController::PlaceStepOutSpots() {
    if (!playerSpawnPoint) return;
    if (!stepOutReadFromScene_) {
        stepOutReadFromScene_ = true;
        sceneSpawnLocal_ = playerSpawnPoint->transform().localPosition();
        if (boardingArea) sceneBoardingLocal_ = boardingArea->transform().localPosition();
    }
    struct Side {
        eng::Vec3 spawn, boarding;
    };
    const eng::Vec3 mirror(-1, 1, 1);
    // Behind the truck the two spots stand side by side, as far apart as the scene has them.
    const float apart = glm::length(sceneBoardingLocal_ - sceneSpawnLocal_) * 0.5f;
    const float back = -std::abs(sceneSpawnLocal_.x);
    const std::array<Side, 3> sides{{
        {sceneSpawnLocal_, sceneBoardingLocal_},
        {sceneSpawnLocal_ * mirror, sceneBoardingLocal_ * mirror},
        {eng::Vec3(-apart, 0, back), eng::Vec3(apart, 0, back)},
    }};
    const Side* chosen = &sides[0];
    for (const Side& side : sides) {
        if (!RoomOnFoot(transform().transformPoint(side.spawn))) continue;
        if (boardingArea && !RoomOnFoot(transform().transformPoint(side.boarding))) continue;
        chosen = &side;
        break;
    }
    playerSpawnPoint->transform().setLocalPosition(chosen->spawn);
    if (boardingArea) boardingArea->transform().setLocalPosition(chosen->boarding);
}

} // namespace game
