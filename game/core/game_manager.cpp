#include "game/core/game_manager.h"

#include <stdexcept>
#include <string>

#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"

namespace game {

namespace {
// A truck whose lists are shorter than its levels need is a scene fault; name the list.
eng::Object& entry(const std::vector<eng::Ref<eng::Object>>& list, int index, const char* field) {
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)])
        throw std::runtime_error(std::string("GameManager: TruckController.") + field + " has no entry " +
                                 std::to_string(index));
    return *list[static_cast<size_t>(index)];
}
} // namespace

eng::Ref<GameManager> GameManager::instance;

void GameManager::awake() {
    instance = eng::Ref<GameManager>(this);
    hapticManager.setHost(object());
    audioManager.setHost(object());
    hapticManager.setSounds(&audioManager);
    vfxManager.setSounds(&audioManager);
}

void GameManager::start() {
    audioManager.SetupSources();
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

    // Check the truck against the saved level before changing anything, so a scene or a
    // save that do not match leave the truck as the scene built it.
    if (levelUpgradeIndex == 0 || levelUpgradeIndex == 1)
        entry(truck.carStackers, levelUpgradeIndex, "carStackers");
    if (levelUpgradeIndex >= 0) {
        entry(truck.baseMesh, 0, "baseMesh");
        entry(truck.baseMesh, 1, "baseMesh");
    }
    for (int i = 0; i <= levelUpgradeIndex; ++i)
        entry(truck.truckUpgrades, i, "truckUpgrades");

    // Truck levels 0 and 1 carry their wrecks on their own anchor and need the wider view.
    if (levelUpgradeIndex == 0 || levelUpgradeIndex == 1) {
        truck.carStacker = eng::Ref<eng::Object>(&entry(truck.carStackers, levelUpgradeIndex, "carStackers"));
        follow.offset.x = 9;
        follow.offset.z = -18;
    }
    if (levelUpgradeIndex >= 0) {
        entry(truck.baseMesh, 0, "baseMesh").setActive(false);
        entry(truck.baseMesh, 1, "baseMesh").setActive(false);
    }

    follow.target = eng::Ref<eng::Object>(&truck.object());
    truck.ChangeCameraByIndex();

    // Exactly the body of the current truck level stays shown.
    for (int i = 0; i <= levelUpgradeIndex; ++i) {
        if (i > 0) entry(truck.truckUpgrades, i - 1, "truckUpgrades").setActive(false);
        entry(truck.truckUpgrades, i, "truckUpgrades").setActive(true);
    }
}

} // namespace game
