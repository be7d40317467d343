/*
 * Works out at each update whether the player is on foot, from the truck's control flag and the
 * character's active state. From that it hides or restores the truck's arrow, then asks the
 * tutorial's step, or the guide once the tutorial is done, whether the truck is needed next. The
 * answer sets the line and where the character's arrow points.
 */
#include "game/ui/on_foot_guide.h"

#include "game/character/player_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/guide.h"
#include "game/ui/indicator.h"
#include "game/ui/tutorial_controller.h"

namespace game {

namespace {
// Tutorial steps only the truck can do: ram the car, sell its wreck.
bool stepNeedsTruck(int step) {
    return step == TutorialStep::kFirstWreck || step == TutorialStep::kWreckExchanged;
}
} // namespace

void OnFootGuide::update() {
    TruckController* truck = TruckController::instance.get();
    PlayerController* player = PlayerController::instance.get();
    if (!truck || !player) return;
    const bool onFoot = !truck->controllingByPlayer && player->object().activeInHierarchy();

    if (truck->tutorialIndicator) {
        eng::Object& truckArrow = truck->tutorialIndicator->object();
        if (onFoot && truckArrow.activeSelf()) {
            // The flag remembers that the arrow was hidden here, so that only such an arrow is
            // shown again on boarding; one switched off elsewhere stays off.
            truckArrow.setActive(false);
            truckArrowHidden_ = true;
        } else if (!onFoot && truckArrowHidden_) {
            truckArrow.setActive(true);
            truckArrowHidden_ = false;
        }
    }

    bool needsTruck = false;
    if (onFoot) {
        const TutorialController* tutorial = TutorialController::instance.get();
        // No tutorial counts as a finished one, which leaves the decision to the guide.
        const int step = tutorial ? tutorial->activeTutorialIndex : TutorialStep::kDone;
        if (step < TutorialStep::kDone) {
            // At the buy step short of money, the money comes from ramming and selling.
            needsTruck =
                stepNeedsTruck(step) || (step == TutorialStep::kFirstUpgrade && GameManager::instance &&
                                         !GameManager::instance->CanPayAnUpgrade());
        } else if (const Guide* guide = object().getComponent<Guide>()) {
            needsTruck = guide->kind() == Guide::Kind::Sell || guide->kind() == Guide::Kind::Ram;
        }
    }
    line_ = needsTruck ? backToTruck : std::string();
    // Written again at each update, because Guide::point sets the same target on its own looks and
    // would leave the arrow on the intake or a car.
    if (needsTruck && boardingSpot && player->tutorialIndicator)
        player->tutorialIndicator->target = boardingSpot;
}

} // namespace game
