#include "game/core/game_controller.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/scene/scene.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/game_manager.h"
#include "game/core/money_ledger.h"
#include "game/core/save_system_manager.h"
#include "game/economy/construction.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {
// Conditions are tested by the scheduler outside any notification, so they must not throw.
bool tutorialPast(int step) {
    return TutorialController::instance && TutorialController::instance->activeTutorialIndex > step;
}

int expansionSitesUnder(const eng::Transform& t) {
    int n = 0;
    if (const Construction* site = t.object().getComponent<Construction>(); site && site->isExpandConstruction) ++n;
    for (const eng::Transform* child : t.children()) n += expansionSitesUnder(*child);
    return n;
}
} // namespace

int GameController::expansionSites() const {
    int n = 0;
    for (const eng::Transform* root : scene().roots()) n += expansionSitesUnder(*root);
    return n;
}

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

    // No more levels than the town has expansion sites, built or not (a scene without any
    // bounds nothing).
    const int sites = expansionSites();
    levelIndex = SaveSystemManager::LoadField("levelIndex", levelIndex, 0, sites > 0 ? std::max(levelIndex, sites) : INT32_MAX);

    // The counter shows the saved balance before the balance itself is read; both come
    // from the same key.
    const int shownMoney =
        SaveSystemManager::LoadField("playerMoneyAmount", GameManager::instance->playerMoneyAmount, 0, INT32_MAX);
    UIController::instance->inGamePanel->money_MaterialHudBox->countTxt->setText(std::to_string(shownMoney));
    const int saved = SaveSystemManager::LoadField("playerMoneyAmount", GameManager::instance->playerMoneyAmount);
    GameManager::instance->playerMoneyAmount = shownMoney;
    if (saved != shownMoney) {
        // The correction goes into the ledger with the balance, so the two still agree.
        SaveBatch together;
        SaveSystemManager::SaveField("playerMoneyAmount", shownMoney);
        ledger::Append(saved, shownMoney - saved, MoneyReason{"correction"});
    }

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

    // A player who left some of the first cash lying reaches the buy step short of every
    // price, and nothing in the tutorial pays more: the town's traffic comes out early so
    // there are cars to ram and sell.
    co_await eng::WaitUntil{[] { return tutorialPast(6) || !TutorialController::instance; }};
    if (TutorialController::instance && TutorialController::instance->activeTutorialIndex == 7 && resourceCars &&
        !GameManager::instance->CanPayAnUpgrade())
        resourceCars->setActive(true);
}

} // namespace game
