#pragma once
// The tuning sheet and the player's progress: money, cargo, capacity, truck values, the
// three upgrade lines, the timings other behaviours read, and the feedback registries.
// At start it loads the saved truck values and upgrade levels and dresses the truck and
// the follow camera for the saved truck level.

#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/haptic_manager.h"
#include "game/feedback/vfx_manager.h"

namespace game {

class GameManager final : public eng::Cloneable<GameManager, eng::Behaviour> {
public:
    static eng::Ref<GameManager> instance;

    bool tutorialOn = false;
    float punchScaler = 0;
    bool usePunchScale = false;
    int jumpPower = 0;
    int forwardPower = 0;
    int knockbackPower = 0;
    int knockbackJumpPower = 0;
    int playerMoneyAmount = 0;
    int playerCarAmount = 0;
    int carMaxCapacity = 0;
    float truckMoveSpeed = 0;
    float truckRotateSpeed = 0;
    int truckDamage = 0;
    float forcePowerOnSmash = 0;
    float ForcePowerZevit = 0;
    float timeAfterCarCanBeStacked = 0;
    float magnetTime = 0;
    float magnetRange = 0;
    float maxRotationOnStacked = 0; // degrees
    float resetRotationInSeconds = 0;
    float distanceEachCars = 0;
    float stackedCarScaleValue = 0;
    float stackCarScalingTime = 0;
    float forcePowerOnCarParts = 0;
    float forcePowerZevitCarParts = 0;
    float materialTransferJumpPower = 0;
    int materialTransferJumpCount = 0;
    float materialBoxShredderDownTime = 0;
    int moneyCountPerTransfer = 0;
    float duplicationOfMoneyTransferInSeconds = 0;
    float sendMoneyEverySeconds = 0;
    float delayOnPortPreparing = 0;
    float delayOnTriggerPreparing = 0;
    float delayPerExchange = 0;
    float materialBoxTransferTime = 0;
    int boxCountPerExchange = 0;
    float duplicationOfMaterialTransferInSeconds = 0;
    // Entry k is the price of material kind k + 1 (entry 0 for Car). Nothing reads it: a wreck
    // pays its car's `Car::carValue` money items of `MoneyItem::kValue` each (docs/GAME-RULES.md).
    std::vector<int> materialPrices;
    float gaparentebamdeTime = 0.2f;
    float ramdenixaniIyosShreddershiTime = 1.0f;
    std::vector<int> speedUpgradeValues;
    std::vector<int> speedUpgradePrices;
    int speedUpgradeIndex = -1; // -1: nothing bought
    std::vector<int> capacityUpgradeValues;
    std::vector<int> capacityUpgradePrices;
    int capacityUpgradeIndex = -1;
    std::vector<int> levelUpgradeValues;
    std::vector<int> levelUpgradePrices;
    int levelUpgradeIndex = -1;
    AudioManager audioManager;
    HapticManager hapticManager;
    VFX_Manager vfxManager;

    void awake() override;
    void start() override;

    // The price of the level after `index` on a line with these prices: nothing when the
    // line is bought out, or when a damaged save puts the level before the list. The one
    // place an upgrade's next price is worked out.
    static std::optional<int> NextUpgradePrice(const std::vector<int>& prices, int index);

    // The balance pays the next level of at least one upgrade line.
    bool CanPayAnUpgrade() const;
};

} // namespace game
