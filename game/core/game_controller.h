#pragma once
// The game's flow: the level index, the templates several behaviours clone, and the parts
// of the town the tutorial reveals step by step. At start it loads the level and the money
// and keeps two routines watching the tutorial step.

#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CameraShaker;
class CarSpawner;
class UpgradeBtn;

class GameController final : public eng::Cloneable<GameController, eng::Behaviour> {
public:
    enum class MaterialTypes { None = 0, Car = 1 };
    // The enumerator names are save keys: renaming one loses saved upgrades.
    enum class UpgradeTypes { Speed = 0, Level = 1, Capacity = 2 };
    static const char* nameOf(UpgradeTypes type);

    static eng::Ref<GameController> instance;
    static constexpr const char* kLevelKey = "levelIndex"; // the first town's; see game/core/towns.h

    int levelIndex = 0;
    int levelsBefore = 0; // the expansions of the towns before this one, for analytics
    eng::Ref<eng::Object> moneyPrefab;
    eng::Ref<eng::Object> garbagePrtefab;
    eng::Ref<eng::Object> smokeParticleOn_AI_CarDestroy;
    eng::Ref<CameraShaker> cameraShaker;
    eng::Ref<eng::Object> carUpgradePlace;
    eng::Ref<eng::Object> resourceCars;
    eng::Ref<eng::Object> tutorialMoney;
    std::vector<eng::Ref<UpgradeBtn>> upgradeBtns; // every upgrade button, refreshed after a purchase
    eng::Ref<eng::Object> mainJumpOnPlane;
    eng::Ref<CarSpawner> firstEverCarSpawner; // the base's spawner, with the first batch
    bool enteredBase = false;
    eng::Ref<eng::Object> entrance;
    eng::Ref<eng::Object> tutorialCar;
    eng::Ref<eng::Object> upgradeBuilding;

    void awake() override;
    // The expansion sites of the town, active or not.
    int expansionSites() const;
    void start() override;

private:
    static int startingBalance();
    eng::Routine IndicatorOnOff();
    eng::Routine TutorialChecker();
};

} // namespace game
