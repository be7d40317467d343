#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/economy/construction.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

struct TruckEconomyScene : EconomyScene {
    eng::BoxVolume& volume(const char* name, const char* tag) {
        eng::Object& o = make(name, nullptr, kAway); // out of the truck's reach: the test does the meeting
        o.setTag(tag);
        eng::BoxVolume& v = o.addComponent<eng::BoxVolume>();
        v.setTrigger(true);
        return v;
    }
};

TEST_F(TruckEconomyScene, MoneyTouchedByTheTruckIsCollected) {
    gm->playerMoneyAmount = 0;
    eng::Object& item = scene().instantiate(*moneyTemplate);
    truck->economyEnter(*item.getComponent<eng::Volume>());
    EXPECT_EQ(gm->playerMoneyAmount, 5);

    eng::BoxVolume& plain = volume("Coin", "Money"); // tagged, but no money item: nothing
    truck->economyEnter(plain);
    EXPECT_EQ(gm->playerMoneyAmount, 5);
}

TEST_F(TruckEconomyScene, TheTrucksVolumesMeetingTheTownGoThroughItsDispatch) {
    truckObject->addComponent<eng::BoxVolume>().setTrigger(true); // the truck's own trigger, by its mover
    gm->playerMoneyAmount = 100;
    eng::Object& item = scene().instantiate(*moneyTemplate, kAway, eng::Quat(1, 0, 0, 0));
    item.getComponent<eng::BoxVolume>()->setEnabled(true);
    eng::BoxVolume& v = volume("Site", "Construction");
    v.transform().setParent(&make("Lot").transform());
    v.setSize(eng::Vec3(6));
    Construction& site = v.object().addComponent<Construction>();
    site.constructionPrice = 1000;
    frames(1);

    truckObject->transform().setPosition(kAway);
    frames(1);
    EXPECT_EQ(gm->playerMoneyAmount, 100 + 5 - 5); // collected once, whichever it met first
    EXPECT_TRUE(item.getComponent<MoneyItem>()->pickedUp);
    EXPECT_EQ(site.constructionHaveItems, 5);
    EXPECT_TRUE(truck->payingRoutine);
    truckObject->transform().setPosition(eng::Vec3(0));
    frames(1);
    EXPECT_FALSE(truck->payingRoutine);
}

// A paying step every 0.3 s lands every fifteenth frame, however long the truck stays.
TEST_F(TruckEconomyScene, SitePaymentsKeepTheirBeat) {
    eng::BoxVolume& v = volume("Site", "Construction");
    v.transform().setParent(&make("Park").transform());
    v.object().addComponent<Construction>().constructionPrice = 100000;
    gm->playerMoneyAmount = 100000;
    gm->sendMoneyEverySeconds = 0.3f;
    frames(1);

    std::vector<int> paidOn;
    int balance = gm->playerMoneyAmount;
    truck->economyEnter(v);
    for (int frame = 0; frame <= 150; ++frame) {
        if (frame > 0) frames(1);
        if (gm->playerMoneyAmount != balance) paidOn.push_back(frame);
        balance = gm->playerMoneyAmount;
    }
    EXPECT_EQ(paidOn, (std::vector<int>{0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150}));
}

TEST_F(TruckEconomyScene, SitePaymentsStartAtOnceAndGrowWithEachVisit) {
    eng::BoxVolume& v = volume("Site", "Construction");
    v.transform().setParent(&make("Park").transform());
    Construction& site = v.object().addComponent<Construction>();
    site.constructionPrice = 100000;
    gm->playerMoneyAmount = 100;
    gm->sendMoneyEverySeconds = 10; // one step per visit here

    truck->economyEnter(v);
    EXPECT_EQ(gm->playerMoneyAmount, 95);
    seconds(1.02);
    EXPECT_EQ(truck->perReceiveBoxCount, 10);
    eng::BoxVolume& other = volume("Other", "Construction");
    other.object().addComponent<Construction>().constructionPrice = 100;
    truck->economyEnter(other); // already paying: the first site keeps the payments
    EXPECT_EQ(gm->playerMoneyAmount, 95);
    truck->economyExit(other);

    for (int visit = 2; visit <= 3; ++visit) {
        truck->economyExit(v);
        truck->economyEnter(v);
    }
    EXPECT_EQ(truck->perReceiveBoxCount, 5);
    seconds(1.0);
    EXPECT_EQ(truck->perReceiveBoxCount, 20); // three ramps add 5 each
}

// Two sites' pads can touch. A truck standing in both pays into the first; leaving it, or
// finishing it, goes on paying into the other (it used to stand there paying nothing, for good).
TEST_F(TruckEconomyScene, InTwoSitesAtOnceTheTruckGoesOnPayingIntoTheOther) {
    struct Case {
        const char* name;
        bool finishFirst; // else the truck leaves it
    };
    for (const Case c : {Case{"leaves the first", false}, Case{"finishes the first", true}}) {
        SCOPED_TRACE(c.name);
        eng::BoxVolume& a = volume("SiteA", "Construction");
        // Each case's own lots: a site keeps its paid amount under its lot's name.
        a.transform().setParent(&make(c.finishFirst ? "LotA2" : "LotA1").transform());
        Construction& first = a.object().addComponent<Construction>();
        first.constructionPrice = c.finishFirst ? 5 : 100000;
        eng::BoxVolume& b = volume("SiteB", "Construction");
        b.transform().setParent(&make(c.finishFirst ? "LotB2" : "LotB1").transform());
        Construction& second = b.object().addComponent<Construction>();
        second.constructionPrice = 100000;
        gm->playerMoneyAmount = 1000;
        gm->sendMoneyEverySeconds = 0.3f;
        frames(1);

        truck->economyEnter(a);
        truck->economyEnter(b);
        EXPECT_EQ(second.constructionHaveItems, 0) << "one site at a time";
        if (!c.finishFirst) {
            seconds(0.5);
            EXPECT_EQ(second.constructionHaveItems, 0) << "one site at a time";
            truck->economyExit(a);
        }
        seconds(2);
        EXPECT_GT(second.constructionHaveItems, 0);
        EXPECT_TRUE(truck->payingRoutine);
        truck->economyExit(b);
        if (c.finishFirst) truck->economyExit(a);
        const int paid = second.constructionHaveItems;
        seconds(1);
        EXPECT_EQ(second.constructionHaveItems, paid) << "gone from both";
        EXPECT_FALSE(truck->payingRoutine);
        scene().destroy(a.object());
        scene().destroy(b.object());
        frames(1);
    }
}

TEST_F(TruckEconomyScene, UpgradeStationParksTheTruckForASecond) {
    eng::Object& placeObject = make("UpgradePlace", nullptr, eng::Vec3(10, 0, 4));
    placeObject.transform().setLocalEulerAngles(eng::Vec3(0, 90, 0));
    gc->carUpgradePlace = ref(placeObject);
    eng::Object& panelObject = make("UpgradePanel", &panel->object());
    panelObject.setActive(false);
    panel->upgradePanel = ref(panelObject.addComponent<UpgradePanel>());
    eng::BoxVolume& v = volume("Station", "UpgradeBuilding");
    UpgradeBuilding& station = v.object().addComponent<UpgradeBuilding>();
    station.collider = ref(make("Collider", &v.object()).addComponent<eng::BoxVolume>());
    station.collider->setEnabled(false);

    truck->economyEnter(v);
    EXPECT_TRUE(truck->control);
    EXPECT_FALSE(truck->controllingByPlayer);
    EXPECT_FALSE(mover->enabled());
    EXPECT_TRUE(panelObject.activeSelf());
    EXPECT_TRUE(station.collider->enabled());
    seconds(1.02);
    EXPECT_TRUE(truck->controllingByPlayer);
    EXPECT_TRUE(mover->enabled());
    EXPECT_NEAR(truckObject->transform().position().x, 10, 1e-4f);
    EXPECT_NEAR(truckObject->transform().eulerAngles().y, 90, 1e-3f);

    eng::startRoutine(*truck, truck->PlaceCarOnUpgrade()); // parked again without leaving:
    EXPECT_TRUE(truck->controllingByPlayer);               // moved, but the player keeps control
    seconds(1.02);

    truck->economyExit(v);
    EXPECT_FALSE(truck->control); // leaving flips it
    EXPECT_FALSE(station.collider->enabled());
}

// Entries less exits run 1, 2, 1, then 2, 1, 0, and only the last exit ends the visit. Were
// control flipped by each call, the second entry would already have turned it off.
TEST_F(TruckEconomyScene, BothTruckVolumesAndTheParkedMoverMakeOneVisit) {
    eng::Object& panelObject = make("UpgradePanel", &panel->object());
    panelObject.setActive(false);
    panel->upgradePanel = ref(panelObject.addComponent<UpgradePanel>());
    gc->carUpgradePlace = ref(make("UpgradePlace"));
    eng::BoxVolume& v = volume("Station", "UpgradeBuilding");
    eng::Object& marking = make("Marking", &v.object());
    v.object().addComponent<UpgradeBuilding>().sprite = ref(marking);

    truck->economyEnter(v); // the mover meets the station...
    truck->economyEnter(v); // ...and the truck's trigger
    EXPECT_TRUE(truck->control);
    truck->economyExit(v); // parking switched the mover off: the trigger is still inside
    EXPECT_TRUE(truck->control);
    EXPECT_FALSE(marking.activeSelf()); // the panel stays open
    seconds(1.02);
    truck->economyEnter(v); // the mover back on
    truck->economyExit(v);
    truck->economyExit(v); // driving off
    EXPECT_FALSE(truck->control);
    EXPECT_TRUE(marking.activeSelf());
}

TEST_F(TruckEconomyScene, LeavingTheStationWhileTheTownGoesNeedsNoCameraDirector) {
    // Taking the town down reports the truck's exits after the camera director has gone.
    eng::Object& panelObject = make("UpgradePanel", &panel->object());
    panelObject.setActive(false);
    panel->upgradePanel = ref(panelObject.addComponent<UpgradePanel>());
    gc->carUpgradePlace = ref(make("UpgradePlace"));
    gm->capacityUpgradeIndex = 0;
    eng::BoxVolume& v = volume("Station", "UpgradeBuilding");
    v.object().addComponent<UpgradeBuilding>().isUpgradePlace = true;
    truck->economyEnter(v);
    seconds(1.02);

    director->object().scene().destroy(director->object());
    // A frame passes so that the destroyed director is gone before the exit, which the assertion
    // below confirms.
    frames(1);
    ASSERT_FALSE(CinemachineController::instance);
    truck->economyExit(v);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
    EXPECT_FALSE(truck->control);
}

} // namespace
} // namespace game::test
