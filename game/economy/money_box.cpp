/*
 * Runs the gain display as an endless routine beside update(), which keeps rewriting the label
 * from money. The routine waits for the three money figures to agree, sends an icon if canSpawn
 * asks for one, then hides the box and zeroes the gain. MoneyBoxEnable finds the box through the
 * static instance, so a start it notes before awake() has set that is skipped.
 */
#include "game/economy/money_box.h"

#include <string>

#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/core/game_manager.h"
#include "game/ui/money_hud.h"

namespace game {

eng::Ref<MoneyBox> MoneyBox::instance;

void MoneyBox::awake() {
    instance = eng::Ref<MoneyBox>(this);
}

void MoneyBox::start() {
    eng::startRoutine(*this, MoneyBoxCycle());
}

namespace {
// Appended rather than "+" + text: GCC 12 warns about that insert at the front (-Wrestrict).
std::string plusAmount(int amount) {
    std::string text = "+";
    text += std::to_string(amount);
    return text;
}
} // namespace

void MoneyBox::update() {
    if (moneyText) moneyText->setText(plusAmount(money));
}

eng::Routine MoneyBox::MoneyBoxCycle() {
    // A gain is settled when the two balances differ by exactly the amount shown: 115 - 100 == 15.
    // With all three at 0 this passes at once, and canSpawn, false by default, then holds the icon
    // back.
    co_await eng::WaitUntil{[this] { return gainSettled(); }};
    for (;;) {
        co_await eng::WaitSeconds{3};
        if (canSpawn) {
            SpawnIconToHudObj();
            canSpawn = false;
        }
        co_await eng::WaitSeconds{1.5f};
        if (moneyBox) moneyBox->setActive(false);
        moneyAfter = 0;
        money = 0;
        co_await eng::WaitUntil{[this] { return gainSettled(); }};
    }
}

void MoneyBox::SpawnIconToHudObj() {
    eng::startRoutine(*this, WaitUnhideHudElement());
}

eng::Routine MoneyBox::WaitUnhideHudElement() {
    co_await eng::WaitUntil{[this] { return moneyHudBox && moneyHudBox->activeInHierarchy(); }};
    if (!iconToHudObj || !moneyHudBox) co_return;
    eng::Object& icon = scene().instantiate(*iconToHudObj, iconToHudObj->transform().parent());
    icon.setActive(true);
    if (MoneyHud* hud = icon.getComponent<MoneyHud>(); hud && hud->hudText)
        hud->hudText->setText(plusAmount(money));
    eng::Ref<eng::Object> flying(&icon);
    // The callback holds a Ref and tests it, since the icon may be gone before the jump ends.
    eng::tween::jump(icon, moneyHudBox->transform().position(), 30, 2, 1).onComplete([flying] {
        if (flying) flying->scene().destroy(*flying);
    });
}

void MoneyBoxEnable::onEnable() {
    if (MoneyBox::instance && GameManager::instance)
        MoneyBox::instance->moneyBefore = GameManager::instance->playerMoneyAmount;
}

} // namespace game
