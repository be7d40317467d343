#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/tween/tween.h"
#include "game/economy/cash_place.h"
#include "game/economy/exchange_building.h"
#include "game/economy/press_animation_controller.h"
#include "game/traffic/car.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

struct ExchangeScene : EconomyScene {
    ExchangeBuilding* building = nullptr;
    eng::Object* receive = nullptr;
    eng::Object* press = nullptr;
    CashPlace* cash = nullptr;
    eng::Animator* animator = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        EconomyScene::SetUp();
        gm->boxCountPerExchange = 3;
        eng::Object& o = make("Exchange", nullptr, eng::Vec3(0, 0, 30));
        receive = &make("Receive", &o, eng::Vec3(0, 1, 0));
        press = &make("Press", &o, eng::Vec3(2, 1, 0));
        eng::Object& cashObject = make("CashPlace", nullptr, eng::Vec3(6, 0, 30));
        cash = &cashObject.addComponent<CashPlace>();
        cash->moneyCollector = ref(cashObject);
        animator = &o.addComponent<eng::Animator>();
        eng::AnimatorController controller;
        controller.parameters.push_back({"Press", eng::AnimParamType::Bool});
        animator->setController(controller);

        building = &o.addComponent<ExchangeBuilding>();
        building->materialReceivePoint = ref(*receive);
        building->carParent = ref(*press);
        building->anim = ref(*animator);
        building->cashPlace = ref(*cash);
        building->moneyPrefab = ref(*moneyTemplate);
        building->moneySpawnPoint = ref(make("MoneySpawn", &o, eng::Vec3(1, 2, 0)));
        building->alertEvent.addListener([this] { events.push_back("alert"); });
        building->disableAlertEvent.addListener([this] { events.push_back("disable"); });
    }
};

TEST_F(ExchangeScene, BuildingAppearsWithAPunchAndCompletesItsStep) {
    seconds(0.6); // the punch of its first appearance is over
    tutorialAt(1);
    building->object().setActive(false);
    building->object().setActive(true);
    EXPECT_EQ(tutorial->activeTutorialIndex, 2);
    EXPECT_TRUE(eng::tween::isTweening(building->object()));
    seconds(0.52);
    EXPECT_NEAR(building->transform().localScale().x, 1, 1e-5f);
}

TEST_F(ExchangeScene, IntakeAlertsOnlyAfterTheStackHadWrecks) {
    frames(1);
    building->StartExchanging();
    building->StartExchanging(); // running: no second log, no reset
    EXPECT_EQ(log.count(eng::LogLevel::Info, "Exchanging..."), 1);
    frames(5);
    EXPECT_TRUE(events.empty()); // an empty truck gets no alert

    wrecks(2);
    frames(1); // seen: the routine waits for wrecks once more, from the next frame on
    EXPECT_EQ(stack->transform().childCount(), 2);
    frames(1);
    // Both wrecks go in the same frame (a batch of 3); the empty stack alerts at once.
    EXPECT_EQ(stack->transform().childCount(), 0);
    EXPECT_EQ(receive->transform().childCount(), 2);
    EXPECT_EQ(gm->playerCarAmount, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"disable", "alert"}));
    frames(3);
    EXPECT_EQ(events.size(), 2u); // waits quietly

    wrecks(1);
    frames(1); // a new wreck lifts the alert before the next batch
    EXPECT_EQ(events, (std::vector<std::string>{"disable", "alert", "disable", "alert"}));

    building->StopExchanging();
    building->StopExchanging(); // stopped: nothing fires
    EXPECT_EQ(events.back(), "disable");
    EXPECT_EQ(events.size(), 5u);
}

// After a batch the stack is checked in the same frame; while wrecks are left the next batch
// waits for the next frame, so one batch goes per frame and the alert comes with the last one.
TEST_F(ExchangeScene, ABatchThatLeavesWrecksAlertsOnlyWithTheBatchThatEmptiesTheStack) {
    frames(1);
    building->StartExchanging();
    wrecks(5);
    frames(2); // seen, then the first batch of 3
    EXPECT_EQ(stack->transform().childCount(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"disable"}));
    frames(1); // the other 2, and the stack is empty in that frame
    EXPECT_EQ(stack->transform().childCount(), 0);
    EXPECT_EQ(receive->transform().childCount(), 5);
    EXPECT_EQ(events, (std::vector<std::string>{"disable", "disable", "alert"}));
}

TEST_F(ExchangeScene, BatchesGrowFasterAfterReentry) {
    gm->boxCountPerExchange = 2;
    building->StartExchanging();
    EXPECT_EQ(building->perReceiveBoxCount, 2);
    seconds(1.02);
    EXPECT_EQ(building->perReceiveBoxCount, 4);
    building->StopExchanging();
    seconds(0.5);
    building->StartExchanging(); // the count starts over, and now two ramps add to it
    EXPECT_EQ(building->perReceiveBoxCount, 2);
    seconds(0.52);
    EXPECT_EQ(building->perReceiveBoxCount, 4); // the first visit's ramp
    seconds(0.5);
    EXPECT_EQ(building->perReceiveBoxCount, 6); // this visit's ramp
}

TEST_F(ExchangeScene, PressTakesWrecksOneAtATimeEarliestFirst) {
    frames(1); // the press routine starts with the building
    eng::Object& first = make("First", receive);
    eng::Object& second = make("Second", receive);
    frames(1);
    seconds(0.22);
    EXPECT_EQ(first.transform().parent(), &press->transform());
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(animator->getBool("Press"));
    EXPECT_EQ(second.transform().parent(), &receive->transform());
    EXPECT_EQ(building->car.get(), &first);

    seconds(1.14); // pressed for 1 s, then 0.1 s
    EXPECT_FALSE(animator->getBool("Press"));
    EXPECT_EQ(second.transform().parent(), &receive->transform()); // not before 1.3 s a pass
    seconds(0.24);
    EXPECT_EQ(second.transform().parent(), &press->transform());
    EXPECT_EQ(building->car.get(), &second);
    seconds(0.8);
    EXPECT_FALSE(scene().find("First")); // gone 1 s after the press opened
}

TEST_F(ExchangeScene, PressedWreckPaysItsCarValue) {
    frames(1);
    eng::Object& wreck = make("Wreck", receive);
    Car& car = wreck.addComponent<Car>();
    car.setEnabled(false);
    car.carValue = 3;
    frames(1);
    seconds(1.3); // 0.2 s before the press, 1 s in it, 0.1 s after
    EXPECT_LE(cash->transform().childCount(), 1);
    seconds(0.4); // one item each 0.1 s
    EXPECT_EQ(cash->transform().childCount(), 3);
}

TEST_F(ExchangeScene, WreckValueOfThreePaysThreeItemsApart) {
    eng::startRoutine(*building, building->MoneyPlacerOnCashPlace(3));
    auto flying = [&] { return building->transform().childCount() - 3; }; // minus the three points
    EXPECT_EQ(flying(), 1);
    EXPECT_EQ(cash->transform().childCount(), 0);
    seconds(0.1);
    EXPECT_EQ(flying(), 1);
    EXPECT_EQ(cash->transform().childCount(), 1); // re-parented, still in the air
    seconds(0.2);
    EXPECT_EQ(flying(), 0);
    EXPECT_EQ(cash->transform().childCount(), 3);

    eng::Transform& item = cash->transform().child(0);
    EXPECT_TRUE(eng::tween::isTweening(item));
    seconds(0.22); // 0.5 s after it appeared it has landed
    EXPECT_FALSE(eng::tween::isTweening(item));

    eng::startRoutine(*building, building->MoneyPlacerOnCashPlace(0)); // pays nothing
    EXPECT_EQ(flying(), 0);
}

TEST_F(ExchangeScene, BagsGoFromTheLastOneEvery015Seconds) {
    std::vector<eng::Object*> pile;
    for (int i = 0; i < 4; ++i)
        pile.push_back(&make("Bag", bags));
    building->StartRemovingBags();
    EXPECT_FALSE(pile[3]->activeSelf());
    EXPECT_TRUE(pile[2]->activeSelf());
    seconds(0.42);
    EXPECT_TRUE(pile[0]->activeSelf());
    seconds(0.08); // each wait ends on the first frame past it
    EXPECT_FALSE(pile[0]->activeSelf());
}

TEST_F(ExchangeScene, PressDressingSendsTheCrushedCarIntoTheShredder) {
    eng::Object& host = make("Dressing");
    PressAnimationController& dressing = host.addComponent<PressAnimationController>();
    eng::Object& crushed = scene().createTemplate("Crushed");
    eng::Object& splash = scene().createTemplate("Splash");
    dressing.carParent = ref(*press);
    dressing.dachechyiliCar = ref(crushed);
    dressing.dachechyiliCarParent = ref(make("CrushedParent", nullptr, eng::Vec3(2, 1, 30)));
    dressing.shredderUpPlace = ref(make("ShredderUp", nullptr, eng::Vec3(8, 3, 30)));
    dressing.pressParent = ref(*press);
    dressing.carJumpsInShredder = ref(splash);
    eng::Object& wreck = make("Wreck", press);

    dressing.SpawnDachechyiliCar();
    EXPECT_FALSE(wreck.activeSelf());
    ASSERT_TRUE(dressing.dachechyiliCarObj);
    eng::Object& model = *dressing.dachechyiliCarObj;
    EXPECT_EQ(model.transform().parent(), &press->transform());

    dressing.ChangeDachechyilCarParent();
    EXPECT_FALSE(dressing.dachechyiliCarObj);
    EXPECT_EQ(model.transform().parent(), nullptr);
    seconds(1.04);
    EXPECT_TRUE(scene().find("Splash")); // over the shredder, the model sinks
    seconds(3.04);
    EXPECT_FALSE(scene().find("Crushed"));
}

} // namespace
} // namespace game::test
