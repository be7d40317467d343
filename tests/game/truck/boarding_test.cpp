/*
 * Exercises the hand-over between truck and character: the seated start, stepping out at a truck
 * stop, getting back in, and the stop's waiting area hiding and returning. The scene adds a seat,
 * spawn point, camera and arrows to the economy town, then runs a frame so that the character is
 * already seated when a test body begins. Tests call OnTruckStop to leave and GetInTruck to board,
 * while driveTo moves the truck and lets frames pass for whatever watches its distance from the
 * stop.
 */
#include <gtest/gtest.h>

#include "engine/ui/graphics.h"
#include "game/camera/camera_controller.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_stop_point.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

// The economy's small town with what boarding needs: a seat, a spawn point beside the
// truck, the follow camera, the two arrows, and one truck stop with its waiting area.
struct BoardingScene : EconomyScene {
    eng::Object* seat = nullptr;
    eng::Object* shredderArrow = nullptr;
    eng::Object* ubaniArrow = nullptr;
    TruckStopPoint* stop = nullptr;
    eng::Object* waitingArea = nullptr;
    eng::UiImage* filler = nullptr;

    void SetUp() override {
        // The base scene has to come first, since the lines below hang objects on its truck,
        // truckObject and director.
        EconomyScene::SetUp();
        make("CameraTarget", truck->mesh.get());
        seat = &make("Seat", truckObject, eng::Vec3(0, 1.5f, 0));
        truck->gadmosayreli = ref(*seat);
        truck->playerSpawnPoint = ref(make("SpawnPoint", truckObject, eng::Vec3(-3, 0, 0.5f)));
        director->cameraController = ref(make("Follow").addComponent<CameraController>());
        shredderArrow = &make("ShredderArrow", truckObject);
        truck->shredderIndicator = ref(shredderArrow->addComponent<Indicator>());
        truck->shredderIndicator->indicatorObj = ref(make("Arrow", shredderArrow));
        ubaniArrow = &make("UbaniArrow", truckObject);
        truck->nextUbaniIndicator = ref(ubaniArrow->addComponent<Indicator>());
        truck->nextUbaniIndicator->indicatorObj = ref(make("Arrow", ubaniArrow));

        // The stop sits at the origin, so the x given to driveTo is also the truck's distance from
        // it.
        eng::Object& stopObject = make("Stop", nullptr, eng::Vec3(0, 0, 0));
        stop = &stopObject.addComponent<TruckStopPoint>();
        waitingArea = &make("WaitingArea", &stopObject);
        TriggerPoint& point = waitingArea->addComponent<TriggerPoint>();
        filler = &make("Filler", waitingArea).addComponent<eng::UiImage>();
        // A value other than 0 lets the tests tell a filler reset by leaving from one that was not
        // touched.
        filler->fillAmount = 0.7f;
        point.fillerImg = ref(*filler);
        stop->truckStopTriggerPoint = ref(point);
        frames(1); // the truck's start boards the character
    }

    eng::Object& character() { return player->object(); }
    void driveTo(float x) {
        truckObject->transform().setPosition(eng::Vec3(x, 0, 0));
        frames(2);
    }
};

TEST_F(BoardingScene, TheGameStartsWithTheCharacterSeatedHiddenAndNoStopToShow) {
    EXPECT_TRUE(truck->controllingByPlayer);
    EXPECT_EQ(character().transform().parent(), &seat->transform());
    EXPECT_FALSE(character().activeSelf());
    EXPECT_TRUE(eng::approxEqual(character().transform().position(), seat->transform().position()));
    EXPECT_FALSE(truck->activeTruckStopPoint);
    // Hidden by hand, and 20 is well past the ten at which a left stop shows again, so an appear
    // routine running here would turn the area back on and fail the check.
    waitingArea->setActive(false);
    driveTo(20); // no appear routine runs for a stop never left at
    EXPECT_FALSE(waitingArea->activeSelf());
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
}

TEST_F(BoardingScene, LeavingPutsTheCharacterBesideTheTruckAtItsSeatHeightAndKeepsTheWrecks) {
    wrecks(2);
    make("Bag0", bags);
    make("Bag1", bags);
    truckObject->transform().setPosition(eng::Vec3(4, 0, 0));
    stop->OnTruckStop();
    frames(1);

    EXPECT_FALSE(truck->controllingByPlayer);
    EXPECT_TRUE(character().activeInHierarchy());
    EXPECT_EQ(character().transform().parent(), nullptr);
    // The spawn point's local (-3, 0, 0.5) with the truck at x = 4 gives x = 1 and z = 0.5, while
    // the height comes from the seat, not from the spawn point's 0.
    const eng::Vec3 p = character().transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 1.5f, 1e-4f); // the seat's height
    EXPECT_NEAR(p.z, 0.5f, 1e-4f);
    EXPECT_EQ(bags->transform().childCount(), 0);
    EXPECT_EQ(stack->transform().childCount(), 2);
    EXPECT_TRUE(director->activeIsPlayer);
    EXPECT_EQ(truck->activeTruckStopPoint.get(), stop);
    EXPECT_FALSE(waitingArea->activeSelf());
    EXPECT_EQ(filler->fillAmount, 0);
}

TEST_F(BoardingScene, ASeatHeldLowByASquashedBodyNeverPutsTheCharacterUnderTheGround) {
    // The seat rides in the body, which the pulses squash; once a run of hits had shrunk the body
    // past nothing, the seat was below the road and the character stepped out into the ground.
    seat->transform().setLocalPosition(eng::Vec3(0, -0.8f, 0));
    // No frame runs before the check, so the height must be raised to the ground by the leaving
    // itself, not by later movement.
    stop->OnTruckStop();
    EXPECT_NEAR(character().transform().position().y, 0, 1e-4f) << "on the ground the truck stands on";
}

TEST_F(BoardingScene, TheStopShowsAgainOnlyOnceTheTruckIsMoreThanTenAway) {
    stop->OnTruckStop();
    truck->GetInTruck();
    EXPECT_TRUE(truck->controllingByPlayer);
    EXPECT_FALSE(character().activeSelf());
    driveTo(6);
    EXPECT_FALSE(waitingArea->activeSelf());
    // Exactly ten still counts as near; the comparison is strict, so 10 keeps the area hidden and
    // 10.5 shows it.
    driveTo(10);
    EXPECT_FALSE(waitingArea->activeSelf());
    driveTo(10.5f);
    EXPECT_TRUE(waitingArea->activeSelf());
    driveTo(1); // coming back keeps it shown
    EXPECT_TRUE(waitingArea->activeSelf());
}

// Leaving is all or nothing: without a character one error is logged, the truck stays driven, no
// active stop is recorded, and the waiting area and its filler keep their state.
TEST_F(BoardingScene, AStopWithNoCharacterToLetOutChangesNothing) {
    scene().destroy(character());
    frames(1);
    stop->OnTruckStop();
    EXPECT_TRUE(truck->controllingByPlayer);
    EXPECT_FALSE(truck->activeTruckStopPoint);
    EXPECT_TRUE(waitingArea->activeSelf());
    EXPECT_FLOAT_EQ(filler->fillAmount, 0.7f);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
}

TEST_F(BoardingScene, TheArrowsFollowBoardingOnlyWithIndicatorsOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        truck->indicatorsOn = on;
        // Both arrows are preset to the opposite of what the next call sets with indicators on, so
        // a call that leaves them alone is told apart from one that switches them.
        shredderArrow->setActive(true);
        ubaniArrow->setActive(true);
        stop->OnTruckStop();
        EXPECT_EQ(shredderArrow->activeSelf(), !on);
        EXPECT_EQ(ubaniArrow->activeSelf(), !on);
        shredderArrow->setActive(false);
        ubaniArrow->setActive(false);
        // Boarding also returns the scene to the seated state from which the next pass leaves
        // again.
        truck->GetInTruck();
        EXPECT_EQ(shredderArrow->activeSelf(), on);
        EXPECT_EQ(ubaniArrow->activeSelf(), on);
        frames(1);
    }
}

} // namespace
} // namespace game::test
