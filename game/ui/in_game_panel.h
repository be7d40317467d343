#pragma once
// The in-game HUD panel: the money and wreck counters, the joystick and the upgrade
// panel's host. Counters change only through the two update operations, which give the
// number a short pulse.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "game/core/game_controller.h"
#include "game/ui/material_hud_box.h"

namespace game {

class UpgradePanel;

class InGamePanel final : public eng::Cloneable<InGamePanel, eng::Behaviour> {
public:
    eng::Ref<eng::UiJoystick> joystick;
    eng::Ref<eng::UiImage> fadeImg;
    eng::Ref<eng::UiLabel> currentLevelTxt;
    eng::Ref<eng::Object> levelProgressFiller;
    eng::Ref<MaterialHudBox> money_MaterialHudBox;
    eng::Ref<MaterialHudBox> wood_MaterialHudBox;
    eng::Ref<UpgradePanel> upgradePanel; // opened and closed by the upgrade station

    void UpdateMoneyCountTxt(int _value);
    void UpdateMaterialCountTxt(int _value, bool _targetIsMoneyBox,
                                GameController::MaterialTypes _materialTypes);

    // A short punch of the label's scale, unless one is already playing on it.
    static void Pulse(eng::UiLabel& label);
};

} // namespace game
