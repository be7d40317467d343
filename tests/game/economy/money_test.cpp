/*
 * Checks money from the cash place to the player's balance, with gameplay time stepped by hand
 * through frames() and seconds(). Items are laid out as children of the cash place; a pickup
 * credits the balance at once, moves the item under its receiver and lets it fly there before it
 * is destroyed or hidden. Two tests follow what a pickup does to tutorial steps, and the last
 * follows a settled gain through the money box to a flying icon. Waits sit just before and just
 * after a deadline, so changing a duration in the game means changing them too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween.h"
#include "game/economy/cash_place.h"
#include "game/economy/money_box.h"
#include "game/economy/money_item.h"
#include "game/ui/money_hud.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

void expectNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct MoneyScene : EconomyScene {
    CashPlace* cash = nullptr;

    // The place stands at x = 10, so local and world positions differ: a layout that wrote slot
    // positions as world coordinates would fail the tests below.
    void SetUp() override {
        EconomyScene::SetUp();
        eng::Object& place = make("CashPlace", nullptr, eng::Vec3(10, 0, 0));
        cash = &place.addComponent<CashPlace>();
        cash->moneyCollector = ref(place);
    }

    MoneyItem& itemOnCash(eng::Vec3 local = eng::Vec3(0)) {
        eng::Object& o = scene().instantiate(*moneyTemplate, &cash->transform());
        o.transform().setLocalPosition(local);
        o.getComponent<eng::RigidBody>()->isKinematic = true; // as the exchange building leaves it
        return *o.getComponent<MoneyItem>();
    }
};

TEST(CashPlaceGrid, SlotsFillRowsThenRowsThenLayers) {
    CashPlace defaults;
    expectNear(defaults.SlotPosition(0), {0, 0, 0});
    expectNear(defaults.SlotPosition(4), {0.3f, 0, 0.3f});
    expectNear(defaults.SlotPosition(9), {0, 1, 0}); // on top of the first

    CashPlace narrow;
    // Two by three gives six slots a layer, so item 6 starts the next one. The unequal sides
    // matter: mixing up the two counts could put two items in one slot, which a square grid would
    // hide.
    narrow.maxCountOfMat_z = 2;
    narrow.maxCountOfMat_x = 3;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(narrow.SlotPosition(i).y, 0, 1e-6f) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(eng::approxEqual(narrow.SlotPosition(i), narrow.SlotPosition(j)));
    }
    expectNear(narrow.SlotPosition(6), {0, 1, 0});
}

TEST_F(MoneyScene, LayoutSettlesItemsAndClosesTheGapAfterAPickup) {
    // The items start at (3, 3, 3), away from the slots checked, so a match shows that the layout
    // moved them.
    std::vector<MoneyItem*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(&itemOnCash(eng::Vec3(3, 3, 3)));
    frames(1);
    seconds(0.22);
    for (int i = 0; i < 5; ++i) {
        eng::Transform& t = items[i]->transform();
        expectNear(t.localPosition(), cash->SlotPosition(i));
        expectNear(t.localScale(), eng::Vec3(0.8f));
        EXPECT_TRUE(t.object().getComponent<eng::BoxVolume>()->enabled());
    }

    // The pickup takes the item out of the place's children, so each remaining one drops an index:
    // items[1] slides from slot 1 to slot 0.
    items[0]->GoToPlayer();
    frames(1);
    EXPECT_TRUE(eng::tween::isTweening(items[1]->object())); // sliding forward
    seconds(0.22);
    for (int i = 1; i < 5; ++i)
        expectNear(items[i]->transform().localPosition(), cash->SlotPosition(i - 1));
}

TEST_F(MoneyScene, PickupCountsFiveOnceAndFliesToTheTruck) {
    gm->playerMoneyAmount = 10;
    MoneyItem& item = itemOnCash();
    item.GoToPlayer();
    item.GoToPlayer(); // a second touch counts nothing
    EXPECT_EQ(gm->playerMoneyAmount, 15);
    EXPECT_EQ(moneyText(), "15");
    EXPECT_EQ(store.getInt("playerMoneyAmount", -1), 15);
    EXPECT_EQ(vibrator.requests(), std::vector<int>{11});
    EXPECT_EQ(item.transform().parent(), &truckObject->transform());

    // The reference turns false once the object is destroyed, whereas `item` would dangle.
    const eng::Ref<eng::Object> collected(&item.object());
    seconds(0.46); // nearly there
    expectNear(collected->transform().position(), truckObject->transform().position(), 0.1f);
    seconds(0.06);
    EXPECT_FALSE(collected); // destroyed half a second after the pickup
}

TEST_F(MoneyScene, OnFootTheMoneyFliesToTheCharacter) {
    truck->controllingByPlayer = false;
    MoneyItem& item = itemOnCash();
    item.hideOnPickUp = true;
    item.GoToPlayer();
    EXPECT_EQ(item.transform().parent(), &moneyReceivePoint->transform());
    seconds(0.52);
    EXPECT_FALSE(item.object().activeSelf()); // hidden, not destroyed
}

TEST_F(MoneyScene, FirstMoneyStepCompletesAtFifty) {
    // One item adds 5: 45 becomes 50 and completes the step, 40 becomes 45 and does not.
    for (const auto& [balance, completes] : {std::pair{45, true}, std::pair{40, false}}) {
        SCOPED_TRACE(balance);
        tutorialAt(0);
        gm->playerMoneyAmount = balance;
        itemOnCash().GoToPlayer();
        EXPECT_EQ(tutorial->activeTutorialIndex, completes ? 1 : 0);
    }
}

TEST_F(MoneyScene, EmptyCashStepCompletesThreeSecondsAfterItBecameActive) {
    MoneyItem& item = itemOnCash();
    frames(1);
    tutorialAt(4);
    frames(1);
    seconds(1);
    item.GoToPlayer(); // the place is empty from here on
    // That makes 2.9 s since the step began, then 3.04 s. Counted from the pickup it would be only
    // 2.04 s, so the wait runs from activation.
    seconds(1.9);
    EXPECT_EQ(tutorial->activeTutorialIndex, 4);
    seconds(0.14);
    EXPECT_EQ(tutorial->activeTutorialIndex, 5);
}

TEST_F(MoneyScene, MoneyBoxSendsOneIconAfterTheGainSettlesAndHides) {
    eng::Object& boxObject = make("MoneyBoxHost");
    MoneyBox& box = boxObject.addComponent<MoneyBox>();
    // The visible part is a child, so hiding it leaves the host with its MoneyBox active.
    eng::Object& shown = make("Box", &boxObject);
    box.moneyBox = ref(shown);
    box.moneyText = ref(make("Text", &shown).addComponent<eng::UiLabel>());
    eng::Object& hudTarget = make("HudMoney", nullptr, eng::Vec3(0, 10, 0));
    box.moneyHudBox = ref(hudTarget);
    eng::Object& iconHolder = make("Icons");
    eng::Object& icon = make("Icon", &iconHolder);
    icon.setActive(false);
    icon.addComponent<MoneyHud>().hudText = ref(make("Label", &icon).addComponent<eng::UiLabel>());
    box.iconToHudObj = ref(icon);
    box.canSpawn = true;
    box.money = 25;
    box.moneyBefore = 100;
    box.moneyAfter = 125; // the gain has settled

    frames(2);
    EXPECT_EQ(box.moneyText->text, "+25");
    seconds(2.9);
    // The inactive template is itself a child of the holder, so 1 means no icon has been sent and
    // 2 means one copy.
    EXPECT_EQ(iconHolder.transform().childCount(), 1);
    seconds(0.16); // 3 s after the gain settled, and the frame in which the HUD is found shown
    ASSERT_EQ(iconHolder.transform().childCount(), 2);
    eng::Object& flying = iconHolder.transform().child(1).object();
    EXPECT_TRUE(flying.activeSelf());
    EXPECT_EQ(flying.getComponent<MoneyHud>()->hudText->text, "+25");
    EXPECT_FALSE(box.canSpawn);
    EXPECT_TRUE(shown.activeSelf());
    seconds(1.5);
    EXPECT_FALSE(shown.activeSelf());
    EXPECT_EQ(box.money, 0);
    EXPECT_EQ(box.moneyAfter, 0);
    frames(1);
    EXPECT_EQ(iconHolder.transform().childCount(), 1); // the icon arrived after 1 s and went
}

} // namespace
} // namespace game::test
