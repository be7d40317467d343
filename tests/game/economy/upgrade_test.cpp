/*
 * Checks buying truck upgrades, from opening the station to the values written to the store. The
 * fixture sets up price and gain tables, truck parts and a closed panel with three buttons. A test
 * then sets a balance, refreshes a button through SetUpBtn or by opening the station, clicks, and
 * reads back the game manager, truck, store and button. SetUpBtn judges affordability from the
 * balance at that moment and the click judges it again, so a button's look can lag behind the
 * money until one of them runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/tween.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

using UT = GameController::UpgradeTypes;

// Levels count from -1, meaning nothing bought, and level + 1 is the entry a purchase takes from
// the price and gain lists. With prices {100, 250, 600}, level -1 pays 100 and level 1 pays 600.
struct UpgradeScene : EconomyScene {
    UpgradePanel* upgradePanel = nullptr;
    UpgradeBtn* speed = nullptr;
    UpgradeBtn* capacity = nullptr;
    UpgradeBtn* level = nullptr;
    eng::Object* resourceCars = nullptr;
    // The three colours differ clearly, so a background compared with one of them tells which
    // state the button is in.
    const eng::Color normal{1, 1, 1, 1}, down{0.8f, 0.8f, 0.8f, 1}, disabled{0.4f, 0.4f, 0.4f, 1};

    // The base scene is set up first, because the lines below write through the inherited gm,
    // truck, panel and gc.
    void SetUp() override {
        EconomyScene::SetUp();
        // The values are gains added to the current figure, not replacements: the first speed
        // purchase takes 8 to 8 + 2 = 10.
        gm->speedUpgradePrices = {100, 250, 600};
        gm->speedUpgradeValues = {2, 3, 4};
        gm->capacityUpgradePrices = {100, 250, 600};
        gm->capacityUpgradeValues = {5, 5, 10};
        gm->levelUpgradePrices = {100, 250, 600};
        gm->levelUpgradeValues = {1, 2, 3};
        gm->truckMoveSpeed = 8;
        gm->carMaxCapacity = 10;
        gm->truckDamage = 1;

        // There are two stackers against three bodies, so a level purchase at index 2 finds a body
        // but no stacker of its own.
        for (int i = 0; i < 2; ++i) {
            truck->baseMesh.push_back(ref(make("BaseMesh" + std::to_string(i), truckObject)));
            truck->carStackers.push_back(ref(make("Stacker" + std::to_string(i), truckObject)));
        }
        for (int i = 0; i < 3; ++i) {
            truck->truckUpgrades.push_back(ref(make("Body" + std::to_string(i), truckObject)));
            // The upgrade bodies start hidden, so one found active later was switched on by a
            // purchase.
            truck->truckUpgrades.back()->setActive(false);
        }
        resourceCars = &make("ResourceCars");
        resourceCars->setActive(false);
        gc->resourceCars = ref(*resourceCars);

        eng::Object& panelObject = make("UpgradePanel", &panel->object());
        // The panel starts closed, which lets a test see the station open it.
        panelObject.setActive(false);
        upgradePanel = &panelObject.addComponent<UpgradePanel>();
        panel->upgradePanel = ref(*upgradePanel);
        eng::Object& collector = make("Buttons", &panelObject);
        upgradePanel->upgradeBtnsCollector = ref(collector);
        speed = &button(collector, UT::Speed);
        capacity = &button(collector, UT::Capacity);
        level = &button(collector, UT::Level);
        // The controller refers to the same three buttons that hang under the panel's collector,
        // so a change made through either route shows on the same objects.
        gc->upgradeBtns = {ref(*speed), ref(*capacity), ref(*level)};
    }

    // Builds a button with its labels, arrow, face and background in place, so SetUpBtn, a click
    // and the press feedback all find their parts. The object is named by nameOf, and the tests
    // expect that same kind of name as the status text and store key, such as Speed.
    UpgradeBtn& button(eng::Object& collector, UT type) {
        eng::Object& o = make(GameController::nameOf(type), &collector);
        UpgradeBtn& b = o.addComponent<UpgradeBtn>();
        b.upgradeType = type;
        b.upgradeStatusTxt = ref(make("Name", &o).addComponent<eng::UiLabel>());
        b.lvlTxt = ref(make("Level", &o).addComponent<eng::UiLabel>());
        b.priceTxt = ref(make("Price", &o).addComponent<eng::UiLabel>());
        b.tutorialArrow = ref(make("Arrow", &o));
        b.upgradeBtnTransform = ref(make("Face", &o));
        b.bgImg = ref(make("Background", &o).addComponent<eng::UiImage>());
        b.normalColor = normal;
        b.pointerDownColor = down;
        b.disableColor = disabled;
        b.bgImg->color = normal;
        return b;
    }

    // Compares the exact text, including the three spaces that lead the level label.
    bool shows(const UpgradeBtn& b, const char* lvl, const char* price) const {
        return b.lvlTxt->text == lvl && b.priceTxt->text == price;
    }
};

TEST_F(UpgradeScene, ButtonShowsLevelAndNextPriceOrMax) {
    struct Case {
        int index, balance;
        const char* lvl;
        const char* price;
        bool interactable;
    };
    // A balance equal to the price is enough, as 600 against 600 shows, while 99 against 100 is
    // not. The label shows index + 1, so index -1 reads Lv.0. At index 2 the list is used up, and
    // no balance makes the button interactable.
    const Case cases[] = {
        {-1, 120, "   Lv.0", "100", true},
        {-1, 99, "   Lv.0", "100", false},
        {1, 600, "   Lv.2", "600", true},
        {2, 100000, "   Lv.3", "MAX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " balance " << c.balance);
        gm->speedUpgradeIndex = c.index;
        gm->playerMoneyAmount = c.balance;
        // Each row starts from the normal colour, so the disabled background of the row before
        // can't decide this row's result.
        speed->bgImg->color = normal;
        speed->SetUpBtn();
        EXPECT_EQ(speed->upgradeStatusTxt->text, "Speed");
        EXPECT_TRUE(shows(*speed, c.lvl, c.price));
        EXPECT_EQ(speed->interactable, c.interactable);
        EXPECT_TRUE(eng::approxEqual(speed->bgImg->color, c.interactable ? normal : disabled));
    }
}

// The one reckoning of a line's next price, which the button and the autopilot both read:
// a bought-out line and a level a damaged save puts before the list have none.
TEST(NextUpgradePrice, IsTheFollowingEntryOrNothing) {
    const std::vector<int> prices{100, 300, 600};
    struct Case {
        int index;
        std::optional<int> price;
    };
    // The wanted entry is index + 1: 1 gives prices[2] = 600, 2 runs past the end and -2 would
    // land on -1. INT32_MAX has no int successor, so the range has to be checked before adding
    // one.
    const Case cases[] = {{-1, 100},
                          {0, 300},
                          {1, 600},
                          {2, std::nullopt},
                          {-2, std::nullopt},
                          {INT32_MAX, std::nullopt},
                          {INT32_MIN, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GameManager::NextUpgradePrice(prices, c.index), c.price);
    }
    // With no prices even the starting level has nothing to buy.
    EXPECT_EQ(GameManager::NextUpgradePrice({}, -1), std::nullopt);
}

TEST_F(UpgradeScene, StationOpensThePanelAndABuyRefreshesEveryButton) {
    // Step 6 is the one that opening the panel completes, and step 7 the one a purchase completes,
    // so both moves can be seen in one run.
    tutorialAt(6);
    gm->playerMoneyAmount = 120;
    eng::Object& stationObject = make("Station");
    eng::Object& marking = make("Marking", &stationObject);
    UpgradeBuilding& station = stationObject.addComponent<UpgradeBuilding>();
    station.sprite = ref(marking);

    station.ShowUpgradePanel();
    EXPECT_TRUE(upgradePanel->object().activeSelf());
    // SetUp leaves this list alone, so its three entries come from opening the panel.
    EXPECT_EQ(upgradePanel->upgradeBtnsList.size(), 3u);
    EXPECT_EQ(tutorial->activeTutorialIndex, 7);
    EXPECT_FALSE(marking.activeSelf());
    // 120 covers the first price of 100 on each of the three lines, though only one of them can be
    // bought.
    EXPECT_TRUE(speed->interactable && capacity->interactable && level->interactable);

    speed->OnClickUpgrade();
    EXPECT_EQ(gm->speedUpgradeIndex, 0);
    EXPECT_FLOAT_EQ(gm->truckMoveSpeed, 10);
    EXPECT_EQ(gm->playerMoneyAmount, 20);
    EXPECT_EQ(moneyText(), "20");
    // The fallback -9 is no level, so a missing key can't pass for the stored 0.
    EXPECT_EQ(store.getInt("Speed", -9), 0);
    EXPECT_FLOAT_EQ(store.getFloat("truckMoveSpeed", 0), 10);
    EXPECT_EQ(store.getInt("playerMoneyAmount", -1), 20);
    EXPECT_TRUE(shows(*speed, "   Lv.1", "250"));
    EXPECT_TRUE(eng::approxEqual(speed->bgImg->color, disabled));
    // 120 - 100 leaves 20, short of the 100 that capacity still costs.
    EXPECT_FALSE(capacity->interactable); // the others follow the new balance at once
    // The purchase ran during step 7: the step is done, the arrow gone, the resource cars out.
    EXPECT_EQ(tutorial->activeTutorialIndex, 8);
    EXPECT_FALSE(speed->tutorialArrow->activeSelf());
    EXPECT_TRUE(resourceCars->activeSelf());

    station.HideUpgradePanel();
    EXPECT_TRUE(marking.activeSelf());
}

TEST_F(UpgradeScene, StationAppearingCompletesItsStep) {
    tutorialAt(5);
    eng::Object& stationObject = make("Station");
    // Hidden before the component is added, so the step waits for the activation below and not for
    // the component's creation.
    stationObject.setActive(false);
    stationObject.addComponent<UpgradeBuilding>();
    EXPECT_EQ(tutorial->activeTutorialIndex, 5);
    stationObject.setActive(true);
    EXPECT_EQ(tutorial->activeTutorialIndex, 6);
}

TEST_F(UpgradeScene, StaleButtonChecksTheBalanceAgainAtTheClick) {
    gm->playerMoneyAmount = 120;
    capacity->SetUpBtn();
    ASSERT_TRUE(capacity->interactable);
    // The parked truck keeps paying a site while the panel is open.
    player->UpdateMoneyCount(-70);

    capacity->OnClickUpgrade();
    EXPECT_EQ(gm->playerMoneyAmount, 50);
    EXPECT_EQ(gm->capacityUpgradeIndex, -1);
    EXPECT_EQ(gm->carMaxCapacity, 10);
    // A refused click writes nothing to the store, and the checks below show that it also brings
    // the button up to date.
    EXPECT_FALSE(store.hasKey("Capacity"));
    EXPECT_FALSE(capacity->interactable);
    EXPECT_TRUE(eng::approxEqual(capacity->bgImg->color, disabled));
}

TEST_F(UpgradeScene, LevelPurchaseSwapsTheTruckBody) {
    gm->playerMoneyAmount = 10000;
    // Kept because the purchase makes carStacker refer to another object, and the check below
    // needs the old one to compare with.
    eng::Object* sceneStacker = stack;

    level->SetUpBtn();
    level->OnClickUpgrade(); // -1 -> 0
    EXPECT_FALSE(truck->baseMesh[0]->activeSelf());
    EXPECT_FALSE(truck->baseMesh[1]->activeSelf());
    EXPECT_TRUE(truck->truckUpgrades[0]->activeSelf());
    EXPECT_EQ(truck->carStacker.get(), truck->carStackers[0].get());
    EXPECT_NE(truck->carStacker.get(), sceneStacker);
    // The starting damage of 1 plus the first gain of 1.
    EXPECT_EQ(gm->truckDamage, 2);
    EXPECT_EQ(store.getInt("Level", -9), 0);
    EXPECT_EQ(store.getInt("truckDamage", 0), 2);

    level->OnClickUpgrade(); // 0 -> 1
    EXPECT_EQ(truck->carStacker.get(), truck->carStackers[1].get());
    // No stacker exists at index 2, so the one from index 1 must remain in use instead of the
    // reference becoming empty.
    level->OnClickUpgrade(); // 1 -> 2: the body changes, the stacker stays
    EXPECT_FALSE(truck->truckUpgrades[1]->activeSelf());
    EXPECT_TRUE(truck->truckUpgrades[2]->activeSelf());
    EXPECT_EQ(truck->carStacker.get(), truck->carStackers[1].get());
    // The gains add up over the three purchases: 1 + 1 + 2 + 3 = 7.
    EXPECT_EQ(gm->truckDamage, 7);
    EXPECT_EQ(gm->playerMoneyAmount, 10000 - 100 - 250 - 600);
    EXPECT_TRUE(shows(*level, "   Lv.3", "MAX"));
    EXPECT_FALSE(level->interactable);
}

TEST_F(UpgradeScene, LevelPurchaseCarriesTheWrecksOverToTheNewStack) {
    gm->playerMoneyAmount = 10000;
    eng::Object& first = make("Wreck1", truck->carStacker.get());
    eng::Object& second = make("Wreck2", truck->carStacker.get());
    second.transform().setLocalPosition(eng::Vec3(0, 1.1f, 0));
    // The count agrees with the two wrecks parented above, as the amount and the children of the
    // anchor describe the same load.
    gm->playerCarAmount = 2;
    level->SetUpBtn();
    level->OnClickUpgrade(); // -1 -> 0: a new anchor
    level->OnClickUpgrade(); // 0 -> 1: another
    // Read after the purchases, since each of the first two changed which anchor carStacker refers
    // to.
    eng::Transform& now = truck->carStacker->transform();
    ASSERT_EQ(now.childCount(), 2) << "the exchange still finds both";
    // The order of the children is kept as well as their number, and the second wreck keeps its
    // local height of 1.1 under the new anchor.
    EXPECT_EQ(&now.child(0).object(), &first);
    EXPECT_EQ(&now.child(1).object(), &second);
    EXPECT_TRUE(eng::approxEqual(second.transform().localPosition(), eng::Vec3(0, 1.1f, 0)));
    level->OnClickUpgrade(); // 1 -> 2: the anchor stays, and so do they
    EXPECT_EQ(truck->carStacker->transform().childCount(), 2);
}

TEST_F(UpgradeScene, LevelPastTheTrucksBodiesIsRefused) {
    gm->levelUpgradeIndex = 1;
    gm->playerMoneyAmount = 1000;
    // Bodies 0 and 1 remain. The purchase from level 1 needs body 2, while its price of 600 is
    // covered by 1000, so only the missing body can stop it.
    truck->truckUpgrades.pop_back(); // a scene with one body fewer than levels
    level->SetUpBtn();
    // SetUpBtn looks at the price and not at the truck's bodies, so the refusal has to come from
    // the click.
    ASSERT_TRUE(level->interactable);

    level->OnClickUpgrade();
    EXPECT_TRUE(
        log.contains(eng::LogLevel::Error,
                     "Level upgrade 2: TruckController.truckUpgrades has no entry for it; nothing bought"));
    // The refusal comes before any change: level, damage, money, store and the visible mesh are
    // all as they were, with no half-made purchase.
    EXPECT_EQ(gm->levelUpgradeIndex, 1);
    EXPECT_EQ(gm->truckDamage, 1);
    EXPECT_EQ(gm->playerMoneyAmount, 1000);
    EXPECT_FALSE(store.hasKey("Level"));
    EXPECT_TRUE(truck->baseMesh[0]->activeSelf());
}

TEST_F(UpgradeScene, PressFeedbackOnlyWhileInteractable) {
    // Nothing is affordable at 0, so the press must leave both the scale and the disabled colour
    // alone.
    gm->playerMoneyAmount = 0;
    speed->SetUpBtn();
    speed->OnPointerDown();
    seconds(0.2);
    EXPECT_NEAR(speed->upgradeBtnTransform->transform().localScale().x, 1, 1e-6f);
    EXPECT_TRUE(eng::approxEqual(speed->bgImg->color, disabled));

    gm->playerMoneyAmount = 500;
    speed->SetUpBtn();
    speed->OnPointerDown();
    // Long enough for the press tween to end, so the checks read its final scale of 0.95 and not a
    // value on the way.
    seconds(0.22);
    EXPECT_NEAR(speed->upgradeBtnTransform->transform().localScale().x, 0.95f, 1e-5f);
    EXPECT_TRUE(eng::approxEqual(speed->bgImg->color, down));
    speed->OnPointerUp();
    seconds(0.22);
    EXPECT_NEAR(speed->upgradeBtnTransform->transform().localScale().x, 1, 1e-5f);
    EXPECT_TRUE(eng::approxEqual(speed->bgImg->color, normal));
}

TEST_F(UpgradeScene, UnknownLineIsReportedAndNeverInteractable) {
    gm->playerMoneyAmount = 1000;
    // A value outside the three lines the fixture uses, as a wrong number in scene data could
    // give.
    speed->upgradeType = static_cast<UT>(7);
    speed->SetUpBtn();
    EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Unknown upgrade type on Upgrade Button!"));
    EXPECT_FALSE(speed->interactable);
    // The balance of 1000 would cover any price here, so unchanged money shows that the unknown
    // line itself blocks the click.
    speed->OnClickUpgrade();
    EXPECT_EQ(gm->playerMoneyAmount, 1000);
}

} // namespace
} // namespace game::test
