#include "game/core/game_controller.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/scene/scene.h"
#include "engine/store/store.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/game_manager.h"
#include "game/core/money_ledger.h"
#include "game/core/save_system_manager.h"
#include "game/core/towns.h"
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
    if (const Construction* site = t.object().getComponent<Construction>();
        site && site->isExpandConstruction)
        ++n;
    for (const eng::Transform* child : t.children())
        n += expansionSitesUnder(*child);
    return n;
}
} // namespace

int GameController::expansionSites() const {
    int n = 0;
    for (const eng::Transform* root : scene().roots())
        n += expansionSitesUnder(*root);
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

// The saved balance, or the money ledger's sum when the balance is damaged (out of range, of
// another kind, missing beside a ledger) and the ledger is whole. Whatever is used, the
// balance and the ledger agree again afterwards.
int GameController::startingBalance() {
    GameManager& gm = *GameManager::instance;
    const eng::KeyValueStore* store = SaveSystemManager::boundStore();
    if (!store || !SaveSystemManager::saveSystemEnabled) return gm.playerMoneyAmount;
    const std::optional<eng::StoreValue> raw = store->get("playerMoneyAmount");
    const std::int32_t* savedInt = raw ? std::get_if<std::int32_t>(&*raw) : nullptr;
    const ledger::Check led = ledger::Inspect(*store);
    if (savedInt && *savedInt >= 0) return *savedInt;
    if (!raw && !led.present) return gm.playerMoneyAmount; // a fresh game

    std::string what = !raw       ? "missing"
                       : savedInt ? std::to_string(*savedInt)
                                  : std::string("not a whole number");
    int money;
    if (led.whole) {
        money = static_cast<int>(led.sum);
        eng::log::warning("[SAVE] - Saved \"playerMoneyAmount\" is " + what +
                          "; the money ledger is whole and gives " + std::to_string(money) +
                          ": using the ledger");
    } else {
        money = savedInt ? 0 : std::max(gm.playerMoneyAmount, 0);
        eng::log::error("[SAVE] - Saved \"playerMoneyAmount\" is " + what +
                        ", and the money ledger can't stand in for it" +
                        (led.present ? " (" + led.problem + ")" : std::string(" (there is none)")) +
                        "; using " + std::to_string(money));
    }
    SaveBatch together;
    SaveSystemManager::SaveField("playerMoneyAmount", money);
    // The correction is against what the ledger adds up to, so the two agree from here on.
    // (a damaged entry counts as nothing there).
    const std::int64_t sum = led.whole ? led.sum : ledger::Sum(ledger::Read(*store));
    if (const std::int64_t off = money - sum; led.present && off != 0)
        ledger::Append(money, off, MoneyReason{"correction"});
    return money;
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
    levelIndex = SaveSystemManager::LoadField(townKey(kLevelKey), levelIndex, 0,
                                              sites > 0 ? std::max(levelIndex, sites) : INT32_MAX);

    // The counter shows the saved balance before the balance itself is read; both come
    // from the same key.
    const int shownMoney = startingBalance();
    UIController::instance->inGamePanel->money_MaterialHudBox->countTxt->setText(std::to_string(shownMoney));
    GameManager::instance->playerMoneyAmount = shownMoney;

    if (TutorialController::instance->activeTutorialIndex >= TutorialStep::kDone) {
        resourceCars->setActive(true);
        tutorialMoney->setActive(false);
    }
}

eng::Routine GameController::IndicatorOnOff() {
    // The arrows to the exchange and the next district lead the player once the tutorial
    // has let go; from then on they are switched back on every frame, whoever turns them off.
    for (;;) {
        co_await eng::WaitUntil{[] { return tutorialPast(TutorialStep::kFirstUpgrade); }};
        TruckController::instance->indicatorsOn = true;
    }
}

eng::Routine GameController::TutorialChecker() {
    co_await eng::WaitUntil{[] { return tutorialPast(TutorialStep::kExchangeOpens); }};
    if (tutorialCar) tutorialCar->setActive(true);
    if (tutorialMoney) tutorialMoney->setActive(false);
    TutorialController::instance->FindActiveTutorialPoint();

    co_await eng::WaitUntil{[] { return tutorialPast(TutorialStep::kCashCollected); }};
    upgradeBuilding->setActive(true);
    TutorialController::instance->FindActiveTutorialPoint();

    // A player who left some of the first cash lying reaches the buy step short of every
    // price, and nothing in the tutorial pays more: the town's traffic comes out early so
    // there are cars to ram and sell.
    co_await eng::WaitUntil{
        [] { return tutorialPast(TutorialStep::kUpgradePanel) || !TutorialController::instance; }};
    if (TutorialController::instance &&
        TutorialController::instance->activeTutorialIndex == TutorialStep::kFirstUpgrade && resourceCars &&
        !GameManager::instance->CanPayAnUpgrade())
        resourceCars->setActive(true);
}

} // namespace game
