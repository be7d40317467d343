#pragma once
// The upgrade panel on the HUD: one button per upgrade line, all refreshed whenever the
// panel opens. Its closing animation ends by calling PanelDisable.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class UpgradeBtn;

class UpgradePanel final : public eng::Cloneable<UpgradePanel, eng::Behaviour> {
public:
    eng::Ref<eng::Object> upgradeBtnsCollector;
    std::vector<eng::Ref<UpgradeBtn>> upgradeBtnsList; // in child order

    void onEnable() override;

    void SetUpUpgradePanel();
    void PanelDisable();
};

} // namespace game
