/*
 * Turns the first touch into one payment: GoToPlayer sets pickedUp before it pays, so later calls
 * return at once, then plays the effects and sends the item flying to its collector. Half a second
 * later the item is either hidden or destroyed, depending on hideOnPickUp.
 */
#include "game/economy/money_item.h"

#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/character/player_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

namespace game {

void MoneyItem::GoToPlayer() {
    if (pickedUp) return;
    pickedUp = true;

    PlayerController::instance->UpdateMoneyCount(kValue, MoneyReason::pickup());
    TruckController& truck = *TruckController::instance;
    std::string text = "+"; // built in steps: g++ 12 sees a false overlap in "+" + to_string
    text += std::to_string(kValue);
    truck.SpawnRandTextPopup(text);
    GameManager& gm = *GameManager::instance;
    gm.hapticManager.PlayHaptic("Money Pickup");
    gm.vfxManager.SpawnVfx("MoneyPickup", truck.transform().position());

    if (hideOnPickUp) {
        // The string is the name under which registerEconomyTypes enters the method, so the two
        // have to stay the same.
        eng::invokeLater(*this, "HideOnPickUpFunc", 0.5f);
    } else {
        transform().setParent(nullptr, true);
        scene().destroy(object(), 0.5f);
    }

    eng::Transform* collector = truck.controllingByPlayer ? &truck.transform()
                                : PlayerController::instance->moneyReceivePoint
                                    ? &PlayerController::instance->moneyReceivePoint->transform()
                                    : &PlayerController::instance->transform();
    // The jump aims at the collector's local origin, so the item follows a truck or character that
    // moves during the flight.
    transform().setParent(collector, true);
    eng::tween::localJump(object(), eng::Vec3(0), 1, 1, 0.5f);

    // Tested after the payment; from a balance of 50 upwards the call is repeated for each further
    // item.
    if (gm.playerMoneyAmount >= kFirstMoneyStepBalance)
        TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kFirstMoney, true, true);
}

void MoneyItem::HideOnPickUpFunc() {
    object().setActive(false);
}

} // namespace game
