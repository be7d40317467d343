#pragma once
// One upgrade button: shows its line's name, the level and the next price (or "MAX"),
// takes its disabled colour when the next level cannot be bought, and buys it on click:
// the stat grows, the level is saved, the truck changes body on a new truck level, and
// the money goes through the player's one money road.

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"
#include "game/core/game_controller.h"

namespace game {

class UpgradeBtn final : public eng::Cloneable<UpgradeBtn, eng::Behaviour> {
public:
    static constexpr const char* kUnknownTypeError = "Unknown upgrade type on Upgrade Button!";

    GameController::UpgradeTypes upgradeType = GameController::UpgradeTypes::Speed;
    eng::Ref<eng::UiLabel> upgradeStatusTxt;
    eng::Ref<eng::UiLabel> lvlTxt;
    eng::Ref<eng::UiLabel> priceTxt;
    bool interactable = false;
    eng::Ref<eng::Object> tutorialArrow;
    // Shown while the card can be bought: a mark that tells it from the others by more than
    // its colour (for players who cannot tell the green from the grey).
    eng::Ref<eng::Object> canBuyMark;
    eng::Ref<eng::Object> upgradeBtnTransform;
    eng::Ref<eng::UiImage> bgImg;
    eng::Color normalColor;
    eng::Color pointerDownColor;
    eng::Color disableColor;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    void SetUpBtn();
    void OnPointerDown();
    void OnPointerUp();
    void OnClickUpgrade();

private:
    bool HaveMoneyToBuy(int price) const;
};

} // namespace game
