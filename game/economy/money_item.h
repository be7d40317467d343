#pragma once
// A money item: lies on the cash place until the truck (or the character) touches it,
// then adds 5 to the player's money once and flies to whoever collected it.

#include "engine/scene/component.h"

namespace game {

class MoneyItem final : public eng::Cloneable<MoneyItem, eng::Behaviour> {
public:
    static constexpr int kValue = 5;
    static constexpr int kFirstMoneyStepBalance = 50; // tutorial step 0 is done at this balance

    bool hideOnPickUp = false;
    bool pickedUp = false; // counted already (or decoration that never counts)

    void GoToPlayer();
    void HideOnPickUpFunc();
};

} // namespace game
