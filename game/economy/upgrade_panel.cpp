/*
 * Gathers the upgrade buttons under a collector object whenever the panel is enabled, then has
 * each one redraw itself from the current levels and money.
 */
#include "game/economy/upgrade_panel.h"

#include <algorithm>

#include "game/economy/upgrade_btn.h"

namespace game {

void UpgradePanel::onEnable() {
    // Rebuilt from empty each time, so buttons added or removed since the last opening are
    // accounted for.
    upgradeBtnsList.clear();
    if (upgradeBtnsCollector) {
        for (eng::Transform* child : upgradeBtnsCollector->transform().children()) {
            UpgradeBtn* button = child->object().getComponent<UpgradeBtn>();
            if (!button) continue;
            const eng::Ref<UpgradeBtn> ref(button);
            if (std::find(upgradeBtnsList.begin(), upgradeBtnsList.end(), ref) == upgradeBtnsList.end())
                upgradeBtnsList.push_back(ref);
        }
    }
    SetUpUpgradePanel();
}

void UpgradePanel::SetUpUpgradePanel() {
    for (const eng::Ref<UpgradeBtn>& button : upgradeBtnsList)
        if (button) button->SetUpBtn();
}

void UpgradePanel::PanelDisable() {
    object().setActive(false);
}

} // namespace game
