#include "game/economy/upgrade_building.h"

#include "engine/core/log.h"
#include "game/economy/upgrade_panel.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"

namespace game {

void UpgradeBuilding::onEnable() {
    if (TutorialController::instance)
        TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kUpgradeStationOpens, true, true);
}

void UpgradeBuilding::ShowUpgradePanel() {
    UpgradePanel* panel = UIController::instance->inGamePanel->upgradePanel.get();
    if (!panel) {
        eng::log::error("InGamePanel.upgradePanel is not set: the upgrade station cannot open it");
        return;
    }
    // Every entry opens the panel afresh. A truck that backs out and straight in again comes back
    // while the closing still plays (its end would shut the panel on the truck standing inside),
    // and a leave while the panel was shut leaves a "Leave" waiting that would close the next one.
    if (animator) animator->resetTrigger("Leave");
    if (panel->object().activeSelf()) panel->object().setActive(false);
    panel->object().setActive(true);
    panel->SetUpUpgradePanel();
    TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kUpgradePanel, true, true);
    if (sprite) sprite->setActive(false);
}

void UpgradeBuilding::HideUpgradePanel() {
    if (animator) animator->setTrigger("Leave");
    if (sprite) sprite->setActive(true);
}

} // namespace game
