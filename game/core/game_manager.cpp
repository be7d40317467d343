#include "game/core/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"

namespace game {

namespace {
struct Reach {
    long long lowest = 0, highest = 0, at = 0; // what the values of a line add, at their most and least
};
// What the upgrades of a line can add to its base value, and what the first `bought` add.
Reach reach(const std::vector<int>& values, int bought) {
    Reach r;
    for (size_t i = 0; i < values.size(); ++i) {
        (values[i] < 0 ? r.lowest : r.highest) += values[i];
        if (static_cast<int>(i) <= bought) r.at += values[i];
    }
    return r;
}
// A line with no price list (a test scene, a town without that upgrade) bounds nothing.
int lastIndex(const std::vector<int>& prices) {
    return prices.empty() ? INT32_MAX : static_cast<int>(prices.size()) - 1;
}
int clampInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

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
    // A saved level lies between nothing bought and the end of its price list, and a saved
    // truck value within what the scene's base and that line's upgrades can make of it; one
    // out of range (a damaged or edited save) is put back in range with an error.
    speedUpgradeIndex = SaveSystemManager::LoadField(GameController::nameOf(UT::Speed), speedUpgradeIndex, -1,
                                                     lastIndex(speedUpgradePrices));
    capacityUpgradeIndex = SaveSystemManager::LoadField(
        GameController::nameOf(UT::Capacity), capacityUpgradeIndex, -1, lastIndex(capacityUpgradePrices));
    levelUpgradeIndex = SaveSystemManager::LoadField(GameController::nameOf(UT::Level), levelUpgradeIndex, -1,
                                                     lastIndex(levelUpgradePrices));

    // Without a value list only the sign and finiteness of a value can be checked.
    const Reach speed = reach(speedUpgradeValues, speedUpgradeIndex);
    const bool speedLine = !speedUpgradeValues.empty();
    truckMoveSpeed = SaveSystemManager::LoadField(
        "truckMoveSpeed", truckMoveSpeed,
        speedLine ? truckMoveSpeed + static_cast<float>(speed.lowest) : 0.0f,
        speedLine ? truckMoveSpeed + static_cast<float>(speed.highest) : std::numeric_limits<float>::max(),
        truckMoveSpeed + static_cast<float>(speed.at));
    const Reach capacity = reach(capacityUpgradeValues, capacityUpgradeIndex);
    const bool capacityLine = !capacityUpgradeValues.empty();
    carMaxCapacity = SaveSystemManager::LoadField(
        "carMaxCapacity", carMaxCapacity, capacityLine ? clampInt(carMaxCapacity + capacity.lowest) : 0,
        capacityLine ? clampInt(carMaxCapacity + capacity.highest) : INT32_MAX);
    const Reach damage = reach(levelUpgradeValues, levelUpgradeIndex);
    const bool damageLine = !levelUpgradeValues.empty();
    truckDamage = SaveSystemManager::LoadField(
        "truckDamage", truckDamage, damageLine ? clampInt(truckDamage + damage.lowest) : 0,
        damageLine ? clampInt(truckDamage + damage.highest) : INT32_MAX);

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
    // The capacity camera's place is the truck camera's framing from now on: a follow camera
    // or a boarding that starts after this one places the camera by it, so a resumed game
    // frames the truck as the upgrades chose, whichever start comes first.
    if (capacityUpgradeIndex >= 0 && follow.targetCamera)
        follow.truckOffsetOfCM = follow.targetCamera->transform().position() - truck.transform().position();

    // Exactly the body of the current truck level stays shown.
    for (int i = 0; i <= levelUpgradeIndex; ++i) {
        if (i > 0) entry(truck.truckUpgrades, i - 1, "truckUpgrades").setActive(false);
        entry(truck.truckUpgrades, i, "truckUpgrades").setActive(true);
    }
}

std::optional<int> GameManager::NextUpgradePrice(const std::vector<int>& prices, int index) {
    const long long next = static_cast<long long>(index) + 1;
    if (next < 0 || next >= static_cast<long long>(prices.size())) return std::nullopt;
    return prices[static_cast<std::size_t>(next)];
}

bool GameManager::CanPayAnUpgrade() const {
    auto next = [this](const std::vector<int>& prices, int index) {
        const std::optional<int> price = NextUpgradePrice(prices, index);
        return price && *price <= playerMoneyAmount;
    };
    return next(speedUpgradePrices, speedUpgradeIndex) || next(capacityUpgradePrices, capacityUpgradeIndex) ||
           next(levelUpgradePrices, levelUpgradeIndex);
}

} // namespace game
