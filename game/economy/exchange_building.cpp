/*
 * Runs the press as two independent loops. One takes wrecks off the truck's stack in growing
 * batches between StartExchanging and StopExchanging; the other waits for a wreck under
 * materialReceivePoint, moves it into the press, times the animation and starts a payout. The
 * payout is a routine of its own, so the press can take the next wreck while money is still being
 * laid out.
 */
#include "game/economy/exchange_building.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/town_finish.h"
#include "game/economy/cash_place.h"
#include "game/economy/wreck.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

namespace game {

namespace {
// Routine conditions run outside any notification, so they must not throw.
int stackCount() {
    // No truck or no stacker counts as an empty stack, so the waits go on instead of failing.
    const TruckController* truck = TruckController::instance.get();
    return truck && truck->carStacker ? truck->carStacker->transform().childCount() : 0;
}
} // namespace

void ExchangeBuilding::onEnable() {
    eng::tween::punchScale(object(), ReducedMotion::of(engine()).punch(eng::Vec3(0.3f)), 0.5f, 10, 1);
    if (TutorialController::instance)
        TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kExchangeOpens, true, true);
}

void ExchangeBuilding::start() {
    eng::startRoutine(*this, ExchangeCars());
}

void ExchangeBuilding::StartExchanging() {
    if (exchanging) return;
    eng::startRoutine(*this, IncreasePerBoxCountRoutine());
    eng::log::info("Exchanging...");
    exchanging = eng::startRoutine(*this, StartExchangingRoutine());
}

void ExchangeBuilding::StopExchanging() {
    if (!exchanging) return;
    eng::stopRoutine(*this, exchanging);
    // The loop may be stopped while it waits with the alert up, so the alert is taken down here.
    disableAlertEvent.invoke();
}

void ExchangeBuilding::StartExchangeCarsForMoney() {
    eng::startRoutine(*this, ExchangeCars());
}

void ExchangeBuilding::StartRemovingBags() {
    eng::startRoutine(*this, Bags());
}

eng::Routine ExchangeBuilding::IncreasePerBoxCountRoutine() {
    // A base count of 2 gives 2, 4, 6 and so on from this routine alone.
    perReceiveBoxCount = GameManager::instance->boxCountPerExchange;
    for (;;) {
        co_await eng::WaitRealSeconds{GameManager::instance->duplicationOfMaterialTransferInSeconds};
        perReceiveBoxCount += GameManager::instance->boxCountPerExchange;
    }
}

eng::Routine ExchangeBuilding::StartExchangingRoutine() {
    // Arriving with nothing loaded raises no alert; that comes only after a first wreck has been
    // seen and the stack runs out.
    co_await eng::WaitUntil{[] { return stackCount() > 0; }};
    for (;;) {
        if (stackCount() == 0) alertEvent.invoke();
        co_await eng::WaitUntil{[] { return stackCount() > 0; }};
        disableAlertEvent.invoke();
        const int batch = perReceiveBoxCount;
        for (int i = 0; i < batch; ++i) {
            if (stackCount() == 0) continue;
            PlayerController::instance->RemoveBoxFromCargo(materialReceivePoint, shredderRightPlace, true,
                                                           GameController::MaterialTypes::None);
            TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kWreckExchanged, true, true);
        }
    }
}

eng::Routine ExchangeBuilding::ExchangeCars() {
    for (;;) {
        co_await eng::WaitUntil{
            [this] { return materialReceivePoint && materialReceivePoint->transform().childCount() > 0; }};
        co_await eng::WaitSeconds{GameManager::instance->gaparentebamdeTime};
        // The wreck may have been taken by another press while this one waited.
        if (materialReceivePoint->transform().childCount() == 0) continue;

        eng::Object& wreck = materialReceivePoint->transform().child(0).object();
        // Kept as a Ref because the wreck can be destroyed during the waits; it is tested before
        // the payout.
        car = eng::Ref<eng::Object>(&wreck);
        eng::Transform& slot = carParent->transform();
        // Leaving the receive point now keeps another press loop from picking the same wreck.
        wreck.transform().setParent(&slot, true);
        slot.child(0).setLocalPosition(eng::Vec3(0));
        if (anim) anim->setBool("Press", true);
        wreck.setActive(false);

        co_await eng::WaitSeconds{GameManager::instance->ramdenixaniIyosShreddershiTime};
        if (carParent->transform().childCount() > 0)
            carParent->transform().child(0).object().setActive(false);
        co_await eng::WaitSeconds{0.1f};

        if (anim) anim->setBool("Press", false);
        if (car) {
            TownFinish::notePressed();
            // The value is read before the wreck is destroyed and passed as a number, so the
            // payout doesn't depend on it.
            eng::startRoutine(*this, MoneyPlacerOnCashPlace(carValueOf(*car)));
            scene().destroy(*car, 1);
        }
    }
}

eng::Routine ExchangeBuilding::MoneyPlacerOnCashPlace(int items) {
    for (int i = 0; i < items; ++i) {
        if (!moneyPrefab || !moneySpawnPoint || !cashPlace) {
            eng::log::error(
                "ExchangeBuilding: moneyPrefab, moneySpawnPoint and cashPlace must be set to pay out");
            co_return;
        }
        eng::Object& money = scene().instantiate(*moneyPrefab, moneySpawnPoint->transform().position(),
                                                 eng::Quat(1, 0, 0, 0), &transform());
        eng::tween::jump(money, cashPlace->transform().position(), 1, 1, 0.5f);
        if (eng::RigidBody* body = money.getComponent<eng::RigidBody>()) body->isKinematic = true;
        const eng::Ref<eng::Object> item(&money);
        co_await eng::WaitRealSeconds{kMoneyItemInterval};
        // Joins the cash place only after the interval; until then it hangs under the building and
        // does not count for the tutorial's empty check. An item gone by now is skipped.
        if (item && cashPlace) item->transform().setParent(&cashPlace->transform(), true);
    }
}

eng::Routine ExchangeBuilding::Bags() {
    const eng::Ref<eng::Object> bags = TruckController::instance->plasticBagsOnTruck;
    if (!bags) co_return;
    // Hides the last bag first, one every 0.15 s. Bags are only deactivated here, so the count
    // holds unless something else changes it, which the check after each wait catches.
    for (int i = bags->transform().childCount() - 1; i >= 0; --i) {
        if (!bags || i >= bags->transform().childCount()) co_return;
        bags->transform().child(i).object().setActive(false);
        co_await eng::WaitSeconds{0.15f};
    }
}

} // namespace game
