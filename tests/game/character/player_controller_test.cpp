/*
 * Checks what the player controller does with money, with the wrecks stacked on the truck and with
 * visits to a construction site. PlayerScene adds one site with a trigger volume to the economy
 * scene; the tests call the controller's methods, or its trigger handlers with that volume, step
 * time and read back the shared GameManager, the HUD, the store and the scene tree. A visit begins
 * with onTriggerEnter, runs as a timed routine and ends on exit, on completion or when the
 * character is switched off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/nav/nav_components.h"
#include "engine/tween/tween.h"
#include "game/economy/construction.h"
#include "game/traffic/car.h"
#include "game/traffic/wobblinger.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

using MT = GameController::MaterialTypes;

struct PlayerScene : EconomyScene {
    Construction* site = nullptr;
    eng::Volume* siteVolume = nullptr;

    void SetUp() override {
        EconomyScene::SetUp();
        eng::Object& place = make("Park");
        eng::Object& o = make("ParkSite", &place);
        o.setTag("Construction");
        siteVolume = &o.addComponent<eng::BoxVolume>();
        siteVolume->setTrigger(true);
        site = &o.addComponent<Construction>();
        // High enough that the short visits here, at steps of 5 to 15, do not finish the site; the
        // test that needs it built lowers the price to 20.
        site->constructionPrice = 1000;
        site->priceBox = ref(make("PriceBox", &o));
        gm->materialBoxTransferTime = 0.2f;
    }
};

TEST_F(PlayerScene, EveryMoneyChangeReachesTheHudAndTheStore) {
    gm->playerMoneyAmount = 20;
    player->UpdateMoneyCount(0);
    EXPECT_EQ(moneyText(), "20");
    // The fallback differs from the expected value, so a key that was not written cannot pass.
    EXPECT_EQ(store.getInt("playerMoneyAmount", -1), 20);
    player->UpdateMoneyCount(-30); // no floor on this road: callers clamp
    EXPECT_EQ(gm->playerMoneyAmount, -10);
    EXPECT_EQ(moneyText(), "-10");
    EXPECT_EQ(store.getInt("playerMoneyAmount", 0), -10);
}

TEST_F(PlayerScene, TopWreckIsThrownToThePointAndTheRestRideRigidly) {
    std::vector<eng::Object*> cargo = wrecks(3);
    for (eng::Object* w : cargo) {
        w->addComponent<eng::RigidBody>();
        w->addComponent<Wobblinger>().setEnabled(false);
    }
    eng::Object& dest = make("Dest", nullptr, eng::Vec3(0, 0, 20));

    // The last entry of cargo is the top wreck. Parent, count and kinematic bodies change within
    // the call, while the Wobblingers are gone only a frame later and the flight takes time, hence
    // the steps in between.
    player->RemoveBoxFromCargo(ref(dest), {}, true, MT::None);
    EXPECT_EQ(cargo[2]->transform().parent(), &dest.transform());
    EXPECT_EQ(stack->transform().childCount(), 2);
    EXPECT_EQ(gm->playerCarAmount, 2);
    EXPECT_EQ(vibrator.requests(), std::vector<int>{13});
    for (eng::Object* w : cargo)
        EXPECT_TRUE(w->getComponent<eng::RigidBody>()->isKinematic);
    frames(1);
    for (eng::Object* w : cargo)
        EXPECT_FALSE(w->getComponent<Wobblinger>()); // the whole stack rides rigidly

    seconds(0.52);
    const eng::Vec3 landed = cargo[2]->transform().position();
    EXPECT_NEAR(landed.z, 20, 1e-4f);
    EXPECT_NEAR(landed.y, 0, 1e-4f);
}

TEST_F(PlayerScene, WreckThrownNowhereGoesAfterTwoSecondsAndTheOthersKeepWandering) {
    std::vector<eng::Object*> cargo = wrecks(2);
    // The agent sits on the lower wreck, the one that stays, so it must outlive the throw.
    eng::NavAgent& agent = cargo[0]->addComponent<eng::NavAgent>();

    player->RemoveBoxFromCargo({}, {}, true, MT::None);
    EXPECT_EQ(gm->playerCarAmount, 1);
    EXPECT_EQ(stack->transform().childCount(), 2); // it stays on the stack until it goes
    frames(1);
    EXPECT_FALSE(agent.destroyed());
    seconds(2.02);
    EXPECT_EQ(stack->transform().childCount(), 1);
}

TEST_F(PlayerScene, EmptyStackOrMissingMaterialChangesNothing) {
    player->RemoveBoxFromCargo({}, {}, true, MT::None);
    EXPECT_EQ(gm->playerCarAmount, 0);

    wrecks(2); // wrecks without a car carry no material
    player->RemoveBoxFromCargo({}, {}, false, MT::Car);
    EXPECT_TRUE(log.contains(eng::LogLevel::Info, "[DEVELOPER ALERT] - Can not find target material item"));
    EXPECT_EQ(gm->playerCarAmount, 2);
    frames(1);
    // Longer than the two seconds after which a thrown wreck goes, so a removal begun by mistake
    // would show.
    seconds(2.1);
    EXPECT_EQ(stack->transform().childCount(), 2);
}

TEST_F(PlayerScene, MaterialCounterAndTheChosenWreckFollowTheCars) {
    std::vector<eng::Object*> cargo = wrecks(4);
    for (int i = 0; i < 4; ++i) {
        Car& car = cargo[i]->addComponent<Car>();
        car.setEnabled(false); // a wreck on board: nothing of its own to do here
        // Three Car wrecks lie under one None wreck, so choosing by material and taking the top
        // give different results: cargo[2] against cargo[3].
        car.materialType = i == 3 ? MT::None : MT::Car;
    }
    const eng::UiLabel& wreckText = *panel->wood_MaterialHudBox->countTxt;
    player->UpdateMaterialsCount(5, MT::Car);
    EXPECT_EQ(wreckText.text, "4 / 10"); // three car wrecks and the sign of +5

    eng::Object& dest = make("Dest");
    // The counter takes the 3 car wrecks still stacked and -1 for the throw, which gives 2, while
    // playerCarAmount counts wrecks of either kind and goes from 4 to 3.
    player->RemoveBoxFromCargo(ref(dest), {}, false, MT::Car);
    EXPECT_EQ(cargo[2]->transform().parent(), &dest.transform()); // the upper car wreck, not the top one
    EXPECT_EQ(wreckText.text, "2 / 10");                          // counted before it left
    EXPECT_EQ(gm->playerCarAmount, 3);
}

TEST_F(PlayerScene, StandingInASiteWithNoMoneyPaysNothingUntilTheCharacterLeaves) {
    gm->playerMoneyAmount = 0;
    // Without money the routine waits instead of ending: after a second it still runs and the site
    // is at 0. Leaving clears the handle within the call.
    player->onTriggerEnter(*siteVolume);
    EXPECT_TRUE(player->payingRoutine);
    seconds(1);
    EXPECT_EQ(site->constructionHaveItems, 0);
    EXPECT_TRUE(eng::isRunning(*player, player->payingRoutine));

    player->onTriggerExit(*siteVolume);
    EXPECT_FALSE(player->payingRoutine);
}

TEST_F(PlayerScene, SwitchedOffInsideASiteTheCharacterMeetsItAnewWhenBack) {
    // Boarding switches the character off where it stands, with no exit from what it touched.
    gm->playerMoneyAmount = 0;
    player->onTriggerEnter(*siteVolume);
    player->object().setActive(false);
    player->object().setActive(true);
    // Asks whether the routine runs, not whether the handle is set, since no exit has come to
    // clear the handle.
    ASSERT_FALSE(eng::isRunning(*player, player->payingRoutine)) << "switching off ended the visit";
    player->onTriggerEnter(*siteVolume);
    EXPECT_TRUE(eng::isRunning(*player, player->payingRoutine)) << "the new visit counts";
}

TEST_F(PlayerScene, ReentryRestartsTheStepButGrowsItFaster) {
    gm->playerMoneyAmount = 100000;
    player->onTriggerEnter(*siteVolume);
    EXPECT_EQ(site->constructionHaveItems, 5); // the first step at once
    seconds(1.02);
    EXPECT_EQ(player->perReceiveBoxCount, 10);
    player->onTriggerExit(*siteVolume);

    // Entering sets the step back to 5, but the first visit's ramp goes on beside the new one, so
    // a second later it is 5 + 5 + 5 = 15.
    player->onTriggerEnter(*siteVolume);
    EXPECT_EQ(player->perReceiveBoxCount, 5);
    seconds(1.02); // both ramps have added once
    EXPECT_EQ(player->perReceiveBoxCount, 15);
    player->onTriggerExit(*siteVolume);
}

TEST_F(PlayerScene, PayingStopsOnceTheSiteIsBuilt) {
    site->constructionPrice = 20;
    gm->playerMoneyAmount = 1000;
    player->onTriggerEnter(*siteVolume);
    // Steps at 0, 0.1, 0.2 and 0.3 s pay 4 x 5 = 20, so the site is finished at about 0.42 s,
    // before the step grows. The 980 left shows that nothing is paid beyond the price, and the
    // routine ends with no exit called.
    seconds(1); // 5 each 0.1 s, completed 0.12 s after the last step
    EXPECT_FALSE(site->object().activeSelf());
    EXPECT_EQ(gm->playerMoneyAmount, 980);
    EXPECT_FALSE(player->payingRoutine);
}

TEST_F(PlayerScene, PopupAppearsAtTheDriversOrTheWalkersPoint) {
    eng::Object& popup = scene().createTemplate("Popup");
    scene().createObject("Label", &popup.transform()).addComponent<eng::UiLabel>();
    player->randTextPopUpPrefab = ref(popup);
    player->randTextPopUpPointTruck = ref(make("TruckPoint", nullptr, eng::Vec3(0, 0, 50)));
    player->randTextPopUpPointPlayer = ref(make("PlayerPoint", nullptr, eng::Vec3(0, 0, -50)));

    for (bool driving : {true, false}) {
        truck->controllingByPlayer = driving;
        player->SpawnRandTextPopup("+5");
        // Takes the newest root, so this relies on the popup being a root and the last one added.
        eng::Object& shown = scene().roots().back()->object();
        EXPECT_EQ(shown.transform().child(0).object().getComponent<eng::UiLabel>()->text, "+5");
        EXPECT_NEAR(shown.transform().position().z, driving ? 50 : -50, 1e-4f);
    }
}

TEST_F(PlayerScene, TutorialArrowOfTheCharacterPointsAtItsSteps) {
    eng::Object& arrowHost = make("PlayerArrow", &player->object());
    Indicator& arrow = arrowHost.addComponent<Indicator>();
    arrow.indicatorObj = ref(make("Arrow", &arrowHost));
    player->tutorialIndicator = ref(arrow);
    // Step 2 belongs to the truck alone, 3 to both and 4 to neither, so going through them shows
    // the character's arrow unset, set and cleared again.
    tutorial->playerTutorialIndexes = {3};
    tutorial->busTutorialIndexes = {2, 3};

    tutorialAt(2);
    EXPECT_FALSE(arrow.target);
    EXPECT_TRUE(truck->tutorialIndicator->target);
    tutorialAt(3); // both arrows may point at one marker
    ASSERT_TRUE(arrow.target);
    EXPECT_EQ(arrow.target->name(), "Marker3");
    EXPECT_EQ(truck->tutorialIndicator->target.get(), arrow.target.get());
    tutorialAt(4);
    EXPECT_FALSE(arrow.target);
}

} // namespace
} // namespace game::test
