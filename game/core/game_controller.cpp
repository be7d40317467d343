#include "game/core/game_controller.h"

#include <string>

#include "game/analytics/tavi_events_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {
// Conditions are tested by the scheduler outside any notification, so they must not throw.
bool tutorialPast(int step) {
    return TutorialController::instance && TutorialController::instance->activeTutorialIndex > step;
}
} // namespace

eng::Ref<GameController> GameController::instance;

const char* GameController::nameOf(UpgradeTypes type) {
    switch (type) {
    case UpgradeTypes::Speed:
        return "Speed";
    case UpgradeTypes::Level:
        return "Level";
    case UpgradeTypes::Capacity:
        return "Capacity";
    }
    return "";
}

void GameController::awake() {
    instance = eng::Ref<GameController>(this);
}

void GameController::start() {
    eng::startRoutine(*this, IndicatorOnOff());
    eng::startRoutine(*this, TutorialChecker());

    if (GameManager::instance->tutorialOn) TutorialController::instance->FindActiveTutorialPoint();
    if (TaviEventsManager::instance) TaviEventsManager::instance->StartPlayTimeForAnalytics();

    levelIndex = SaveSystemManager::LoadField("levelIndex", levelIndex);

    // The counter shows the saved balance before the balance itself is read; both come
    // from the same key.
    const int shownMoney =
        SaveSystemManager::LoadField("playerMoneyAmount", GameManager::instance->playerMoneyAmount);
    UIController::instance->inGamePanel->money_MaterialHudBox->countTxt->setText(std::to_string(shownMoney));
    GameManager::instance->playerMoneyAmount =
        SaveSystemManager::LoadField("playerMoneyAmount", GameManager::instance->playerMoneyAmount);

    if (TutorialController::instance->activeTutorialIndex > 7) {
        resourceCars->setActive(true);
        tutorialMoney->setActive(false);
    }
}

eng::Routine GameController::IndicatorOnOff() {
    // Once past step 9 the arrows are switched back on every frame, whoever turns them off.
    for (;;) {
        co_await eng::WaitUntil{[] { return tutorialPast(9); }};
        TruckController::instance->indicatorsOn = true;
    }
}

eng::Routine GameController::TutorialChecker() {
    co_await eng::WaitUntil{[] { return tutorialPast(1); }};
    if (tutorialCar) tutorialCar->setActive(true);
    if (tutorialMoney) tutorialMoney->setActive(false);
    TutorialController::instance->FindActiveTutorialPoint();

    co_await eng::WaitUntil{[] { return tutorialPast(4); }};
    upgradeBuilding->setActive(true);
    TutorialController::instance->FindActiveTutorialPoint();
}

} // namespace game
