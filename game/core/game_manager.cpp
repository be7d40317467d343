#include "game/core/game_manager.h"

#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"

namespace game {

eng::Ref<GameManager> GameManager::instance;

void GameManager::awake() {
    instance = eng::Ref<GameManager>(this);
    hapticManager.setHost(object());
    audioManager.setHost(object());
}

void GameManager::start() {
    using UT = GameController::UpgradeTypes;
    truckMoveSpeed = SaveSystemManager::LoadField("truckMoveSpeed", truckMoveSpeed);
    carMaxCapacity = SaveSystemManager::LoadField("carMaxCapacity", carMaxCapacity);
    truckDamage = SaveSystemManager::LoadField("truckDamage", truckDamage);

    speedUpgradeIndex = SaveSystemManager::LoadField(GameController::nameOf(UT::Speed), speedUpgradeIndex);
    capacityUpgradeIndex =
        SaveSystemManager::LoadField(GameController::nameOf(UT::Capacity), capacityUpgradeIndex);
    levelUpgradeIndex = SaveSystemManager::LoadField(GameController::nameOf(UT::Level), levelUpgradeIndex);

    TruckController& truck = *TruckController::instance;
    CameraController& follow = *CinemachineController::instance->cameraController;

    // Truck levels 0 and 1 carry their wrecks on their own anchor and need the wider view.
    if (levelUpgradeIndex == 0 || levelUpgradeIndex == 1) {
        truck.carStacker = truck.carStackers.at(static_cast<size_t>(levelUpgradeIndex));
        follow.offset.x = 9;
        follow.offset.z = -18;
    }
    if (levelUpgradeIndex >= 0) {
        truck.baseMesh.at(0)->setActive(false);
        truck.baseMesh.at(1)->setActive(false);
    }

    follow.target = eng::Ref<eng::Object>(&truck.object());
    truck.ChangeCameraByIndex();

    // Exactly the body of the current truck level stays shown.
    for (int i = 0; i <= levelUpgradeIndex; ++i) {
        if (i > 0) truck.truckUpgrades.at(static_cast<size_t>(i - 1))->setActive(false);
        truck.truckUpgrades.at(static_cast<size_t>(i))->setActive(true);
    }
}

} // namespace game
