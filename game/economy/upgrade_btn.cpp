#include "game/economy/upgrade_btn.h"

#include <vector>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/character/player_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"

namespace game {

namespace {

using UT = GameController::UpgradeTypes;

// One upgrade line of the tuning sheet: its level index and its lists.
struct Line {
    // A reference into GameManager, not a copy: raising the level there moves next() and
    // nextPrice() on at once.
    int& index;
    const std::vector<int>& prices;
    const std::vector<int>& values;

    int next() const { return index + 1; }
    std::optional<int> nextPrice() const { return GameManager::NextUpgradePrice(prices, index); }
};

std::optional<Line> lineOf(UT type) {
    GameManager& gm = *GameManager::instance;
    switch (type) {
    case UT::Speed:
        return Line{gm.speedUpgradeIndex, gm.speedUpgradePrices, gm.speedUpgradeValues};
    case UT::Capacity:
        return Line{gm.capacityUpgradeIndex, gm.capacityUpgradePrices, gm.capacityUpgradeValues};
    case UT::Level:
        return Line{gm.levelUpgradeIndex, gm.levelUpgradePrices, gm.levelUpgradeValues};
    }
    // Reached only when the enum holds a value outside the three cases; SetUpBtn and
    // OnClickUpgrade then log kUnknownTypeError.
    return std::nullopt;
}

const char* textKeyOf(UT type) {
    switch (type) {
    case UT::Speed:
        return "upgrade.speed";
    case UT::Capacity:
        return "upgrade.capacity";
    case UT::Level:
        return "upgrade.level";
    }
    return "";
}

bool validEntry(const std::vector<eng::Ref<eng::Object>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)];
}

// The truck level `level` needs its body, the one before it and, for the first two
// levels, its stacker; a scene without them gets an error and no purchase.
bool truckHasLevel(const TruckController& truck, int level) {
    std::string missing;
    // Level 0 has no earlier body to hide, so entry 0 alone is enough. Level 2 needs bodies 2 and
    // 1 but no stacker.
    if (!validEntry(truck.truckUpgrades, level) || (level > 0 && !validEntry(truck.truckUpgrades, level - 1)))
        missing = "truckUpgrades";
    else if (level <= 1 && !validEntry(truck.carStackers, level))
        missing = "carStackers";
    else if (!validEntry(truck.baseMesh, 0) || !validEntry(truck.baseMesh, 1))
        missing = "baseMesh";
    if (missing.empty()) return true;
    eng::log::error("Level upgrade " + std::to_string(level) + ": TruckController." + missing +
                    " has no entry for it; nothing bought");
    return false;
}

void showLevelBody(TruckController& truck, int level) {
    if (truck.cpiCar && truck.dangreuliMesh) truck.dangreuliMesh->setActive(false);
    truck.baseMesh[0]->setActive(false);
    truck.baseMesh[1]->setActive(false);
    if (level > 0) truck.truckUpgrades[static_cast<size_t>(level - 1)]->setActive(false);
    truck.truckUpgrades[static_cast<size_t>(level)]->setActive(true);
    if (level > 1) return;
    // The wrecks the truck carries ride on to the new body's anchor in the same order and places;
    // left on the old one they would stay counted but out of reach of the exchange.
    eng::Object* from = truck.carStacker.get();
    truck.carStacker = truck.carStackers[static_cast<size_t>(level)];
    eng::Object* to = truck.carStacker.get();
    if (!from || !to || from == to) return;
    const std::vector<eng::Transform*> wrecks = from->transform().children();
    for (eng::Transform* wreck : wrecks)
        wreck->setParent(&to->transform(), false);
}

} // namespace

void UpgradeBtn::awake() {
    // The on-screen button on the same object drives the press, release and click.
    if (eng::UiButton* button = object().getComponent<eng::UiButton>()) {
        const eng::Ref<UpgradeBtn> self(this);
        button->onPress.addListener([self] {
            if (self) self->OnPointerDown();
        });
        button->onRelease.addListener([self] {
            if (self) self->OnPointerUp();
        });
        button->onClick.addListener([self] {
            if (self) self->OnClickUpgrade();
        });
    }
}

void UpgradeBtn::start() {
    const bool tutorialOver =
        !GameManager::instance->tutorialOn ||
        (TutorialController::instance &&
         TutorialController::instance->activeTutorialIndex > TutorialStep::kFirstUpgrade);
    if (tutorialOver && tutorialArrow) tutorialArrow->setActive(false);
}

void UpgradeBtn::onEnable() {
    if (upgradeBtnTransform)
        eng::tween::punchScale(*upgradeBtnTransform, ReducedMotion::of(engine()).punch(eng::Vec3(0.2f)), 0.3f,
                               10, 1);
}

void UpgradeBtn::onDisable() {
    // SetUpBtn sets the disabled colour but never the normal one, so the normal look is restored
    // here before the button is shown again.
    if (bgImg) bgImg->setColor(normalColor);
    transform().setLocalScale(eng::Vec3(1));
}

bool UpgradeBtn::HaveMoneyToBuy(int price) const {
    return GameManager::instance->playerMoneyAmount >= price;
}

void UpgradeBtn::SetUpBtn() {
    const std::optional<Line> line = lineOf(upgradeType);
    if (!line) {
        eng::log::error(kUnknownTypeError);
        return;
    }
    const std::optional<int> price = line->nextPrice();
    const bool hasNext = price.has_value();
    interactable = hasNext && HaveMoneyToBuy(*price);
    if (canBuyMark && canBuyMark->activeSelf() != interactable) canBuyMark->setActive(interactable);
    // The tutorial's pointer only belongs on a card it can still buy: once the tutorial is over
    // (the start test sees that only in a game that began after it) or the line is full, it goes.
    const bool tutorialOver =
        !GameManager::instance->tutorialOn ||
        (TutorialController::instance &&
         TutorialController::instance->activeTutorialIndex > TutorialStep::kFirstUpgrade);
    if (tutorialArrow && (tutorialOver || !hasNext) && tutorialArrow->activeSelf())
        tutorialArrow->setActive(false);
    if (!interactable && bgImg) {
        eng::tween::kill(*bgImg);
        bgImg->setColor(disableColor);
    }
    // The line's name as the player reads it; the save and the ledger keep the English names.
    Texts& texts = Texts::of(engine());
    if (upgradeStatusTxt) upgradeStatusTxt->setText(std::string(texts.get(textKeyOf(upgradeType))));
    const std::string lv = "   " + std::string(texts.get("upgrade.lv"));
    if (lvlTxt) lvlTxt->setText(lv + std::to_string(line->index < 0 ? 0 : line->index + 1));
    if (priceTxt) priceTxt->setText(hasNext ? std::to_string(*price) : std::string(texts.get("upgrade.max")));
}

void UpgradeBtn::OnPointerDown() {
    if (!interactable) return;
    if (upgradeBtnTransform) eng::tween::scale(*upgradeBtnTransform, 0.95f, 0.15f);
    if (bgImg) {
        eng::tween::kill(*bgImg);
        eng::tween::color(*bgImg, pointerDownColor, 0.2f);
    }
}

void UpgradeBtn::OnPointerUp() {
    if (!interactable) return;
    if (upgradeBtnTransform) eng::tween::scale(*upgradeBtnTransform, 1.0f, 0.15f);
    if (bgImg) {
        eng::tween::kill(*bgImg);
        eng::tween::color(*bgImg, normalColor, 0.2f);
    }
}

void UpgradeBtn::OnClickUpgrade() {
    if (!interactable) return;
    const std::optional<Line> line = lineOf(upgradeType);
    // The button was set up when the panel opened; the money may have gone since (the
    // parked truck keeps paying a site), so the purchase is decided again now.
    const std::optional<int> due = line ? line->nextPrice() : std::nullopt;
    if (line && !(due && HaveMoneyToBuy(*due))) {
        SetUpBtn();
        return;
    }
    TruckController& truck = *TruckController::instance;
    if (line && upgradeType == UT::Level && !truckHasLevel(truck, line->next())) return;
    if (line && line->next() >= static_cast<int>(line->values.size())) {
        eng::log::error(std::string("GameManager has no upgrade value for ") +
                        GameController::nameOf(upgradeType) + " level " + std::to_string(line->next()) +
                        "; nothing bought");
        return;
    }

    TutorialController& tutorial = *TutorialController::instance;
    if (tutorial.activeTutorialIndex == TutorialStep::kFirstUpgrade) {
        tutorial.OnCompleteTutorialStep(TutorialStep::kFirstUpgrade, true, true);
        if (tutorialArrow) tutorialArrow->setActive(false);
        if (GameController::instance->resourceCars) GameController::instance->resourceCars->setActive(true);
    }

    GameManager& gm = *GameManager::instance;
    gm.hapticManager.PlayHaptic("Upgrade Action");
    if (truck.particleParent) {
        const eng::Transform& at = truck.particleParent->transform();
        gm.vfxManager.SpawnVfx("CarUpgrade", at.position(), at.eulerAngles());
    }
    truck.BoardingPulse();

    if (!line) {
        eng::log::error(kUnknownTypeError);
        return;
    }
    const size_t n = static_cast<size_t>(line->next());
    const int price = line->prices[n];
    // The new level, its value and the price paid reach the save in one commit, synced to the
    // disk: a purchase survives even a power cut.
    SaveBatch together(SaveBatch::Sync::Now);
    switch (upgradeType) {
    case UT::Speed:
        gm.truckMoveSpeed += static_cast<float>(gm.speedUpgradeValues[n]);
        gm.speedUpgradeIndex += 1;
        truck.TruckScaler();
        SaveSystemManager::SaveField(GameController::nameOf(UT::Speed), gm.speedUpgradeIndex);
        SaveSystemManager::SaveField("truckMoveSpeed", gm.truckMoveSpeed);
        break;
    case UT::Capacity:
        gm.carMaxCapacity += gm.capacityUpgradeValues[n];
        gm.capacityUpgradeIndex += 1;
        truck.TruckScaler();
        SaveSystemManager::SaveField(GameController::nameOf(UT::Capacity), gm.capacityUpgradeIndex);
        SaveSystemManager::SaveField("carMaxCapacity", gm.carMaxCapacity);
        break;
    case UT::Level:
        gm.truckDamage += gm.levelUpgradeValues[n];
        gm.levelUpgradeIndex += 1;
        truck.TruckScaler();
        showLevelBody(truck, gm.levelUpgradeIndex);
        SaveSystemManager::SaveField(GameController::nameOf(UT::Level), gm.levelUpgradeIndex);
        SaveSystemManager::SaveField("truckDamage", gm.truckDamage);
        break;
    }

    PlayerController::instance->UpdateMoneyCount(
        -price, MoneyReason::upgrade(GameController::nameOf(upgradeType), static_cast<int>(n)));
    for (const eng::Ref<UpgradeBtn>& button : GameController::instance->upgradeBtns)
        if (button) button->SetUpBtn();
}

} // namespace game
