#pragma once
// The money box: shows a gain as "+amount" and, once the gain has settled, sends one
// flying icon with the amount to the HUD's money counter and hides itself.
// MoneyBoxEnable, on whatever object marks the start of a gain, notes the balance then.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class MoneyBox final : public eng::Cloneable<MoneyBox, eng::Behaviour> {
public:
    static eng::Ref<MoneyBox> instance;

    eng::Ref<eng::UiLabel> moneyText;
    eng::Ref<eng::Object> moneyBox;
    int money = 0;
    int moneyBefore = 0;
    int moneyAfter = 0;
    eng::Ref<eng::Object> iconToHudObj; // carries a MoneyHud
    eng::Ref<eng::Object> moneyHudBox;
    bool canSpawn = false;

    void awake() override;
    void start() override;
    void update() override;

    void SpawnIconToHudObj();

private:
    bool gainSettled() const { return moneyAfter - moneyBefore == money; }
    eng::Routine MoneyBoxCycle();
    eng::Routine WaitUnhideHudElement();
};

class MoneyBoxEnable final : public eng::Cloneable<MoneyBoxEnable, eng::Behaviour> {
public:
    void onEnable() override;
};

} // namespace game
