// Boarding and leaving the truck. The character rides hidden and still under the seat
// (its object is switched off there), and steps out beside the truck at its spawn point.

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/character/player_controller.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_stop_point.h"

namespace game {

namespace {
constexpr float kStopAppearDistance = 10;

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

    const eng::Vec3 spawn = playerSpawnPoint->transform().position();
    character.transform().setPosition(eng::Vec3(spawn.x, character.transform().position().y, spawn.z));
    character.setActive(true);

    controllingByPlayer = false;
    if (indicatorsOn) {
        showIndicator(nextUbaniIndicator, false);
        showIndicator(shredderIndicator, false);
    }
    for (eng::Transform* bag : plasticBagsOnTruck->transform().children())
        scene().destroy(bag->object());
}

} // namespace game
