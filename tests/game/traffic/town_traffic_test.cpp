// The real town from content/, played the way a player plays it: a thumb on the on-screen
// joystick steers the truck. At the tutorial's third step the truck rams the tutorial car until
// it bursts, the magnet stacks the wreck, and the step is done and saved. In free play a
// three-wreck column rides the truck over the ramp and lands in one piece.
//
// With SCRAP_SHOTS_DIR set the tests also leave pictures of those moments there.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/ui/joystick.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/wobblinger.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/material_hud_box.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

using TownTraffic = test::PlayedTown;

TEST_F(TownTraffic, RammingTheTutorialCarStacksItsWreckAndCompletesTheStep) {
    // A save from the moment the exchange was paid for: the tutorial car is out.
    store.setInt(TutorialController::kStepKey, 2);
    loadTown();
    runner.stepFrames(3);
    GameController& gc = *GameController::instance;
    ASSERT_TRUE(gc.tutorialCar);
    ASSERT_TRUE(gc.tutorialCar->activeInHierarchy());
    Car* car = gc.tutorialCar->getComponent<Car>();
    ASSERT_NE(car, nullptr);
    const eng::Ref<eng::Object> carObject(gc.tutorialCar.get());
    const int startHealth = car->health;
    ASSERT_GE(startHealth, 1);
    ASSERT_GE(car->carDamageStage.size(), 3u);

    // Ram, back off, ram again, until the car bursts. Each run starts east of the car, the way
    // a player comes back from the exchange; each ram shows the next damage stage.
    int hits = 0;
    int health = car->health;
    while (!car->destroyed && hits < 8) {
        const eng::Vec3 at = carObject->transform().position();
        const eng::Vec3 runUp(at.x + 11, 0, at.z - 2);
        driveUntil([&] { return runUp; }, [&] { return flatDistance(truckAt(), runUp) < 2.5f; }, 6.0);
        const bool hit = driveUntil([&] { return carObject->transform().position(); },
                                    [&] { return car->health < health || car->destroyed; }, 6.0);
        ASSERT_TRUE(hit) << "ram " << hits + 1 << ": the truck got to " << truckAt().x << ", " << truckAt().z
                         << ", the car stands at " << carObject->transform().position().x << ", "
                         << carObject->transform().position().z;
        ++hits;
        health = car->health;
        if (car->health > 0) {
            EXPECT_TRUE(car->carDamageStage[car->damageIndex]->activeSelf()) << "after ram " << hits;
            runner.stepFrames(4);
            if (hits == 2) shot("car_mid_hit");
        }
    }
    EXPECT_EQ(hits, startHealth / GameManager::instance->truckDamage) << "one hit per ram";
    // Coming back at a smashed car, the truck brushed a side and tore that side's parts off.
    const std::optional<int> torn = engine.service<eng::SceneCatalog>().layer("DestroyedCarParts");
    ASSERT_TRUE(torn);
    int tornOff = 0;
    for (CarPart* part : engine.scene().findAll<CarPart>())
        if (part->car.get() == car && part->object().layer() == *torn) ++tornOff;
    EXPECT_GE(tornOff, 1);
    ASSERT_TRUE(car->destroyed);
    runner.stepFrames(3);
    shot("car_explosion");

    // The wreck becomes collectable; one that burst inside the magnet's reach is taken as it
    // becomes so, one that flew out of reach waits for the truck to come to it.
    ASSERT_TRUE(runner.stepUntil([&] { return car->canBeStacked; }, 2.0));
    const bool inReach = flatDistance(truckAt(), carObject->transform().position()) <
                         GameManager::instance->magnetRange - 1.5f;
    runner.stepFrames(2);
    if (inReach) {
        EXPECT_TRUE(car->onTruck) << "a wreck lying in the magnet's reach is taken";
    }
    ASSERT_TRUE(
        driveUntil([&] { return carObject->transform().position(); }, [&] { return car->onTruck; }, 8.0));
    release();
    ASSERT_TRUE(runner.stepUntil(
        [&] {
            return carObject->getComponent<Wobblinger>() && carObject->getComponent<Wobblinger>()->enabled();
        },
        2.0))
        << "the wreck lands on the stack";
    runner.stepFrames(2);
    shot("wreck_lands");
    ASSERT_TRUE(carObject);
    EXPECT_EQ(carObject->transform().parent(), &truck().carStacker->transform());
    EXPECT_EQ(GameManager::instance->playerCarAmount, 1);
    const InGamePanel& panel = *UIController::instance->inGamePanel;
    EXPECT_TRUE(panel.wood_MaterialHudBox->object().activeInHierarchy());
    EXPECT_EQ(panel.wood_MaterialHudBox->countTxt->text.substr(0, 1), "1");
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 3);
    EXPECT_EQ(store.getInt(TutorialController::kStepKey, -1), 3) << "the step is saved";
    runner.stepSeconds(1);
    shot("wreck_on_truck");
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownTraffic, AThreeWreckColumnRidesOverTheRampAndLands) {
    // Free play: the town's traffic is out.
    store.setInt(TutorialController::kStepKey, 8);
    loadTown();
    // The truck starts in the base: the base's spawner brings its first car.
    runner.stepSeconds(0.85);
    shot("car_spawn");
    runner.stepSeconds(1.15);
    GameManager& gm = *GameManager::instance;
    std::vector<Car*> cars;
    for (Car* c : engine.scene().findAll<Car>())
        if (c->object().activeInHierarchy() && &c->object() != GameController::instance->tutorialCar.get() &&
            cars.size() < 3)
            cars.push_back(c);
    ASSERT_EQ(cars.size(), 3u) << "traffic in the town";

    // Three wrecks, taken by the magnet's own call one after another.
    // As after three rams: the last stage shows, the health is gone.
    for (Car* c : cars) {
        c->damageIndex = 2;
        c->carDamageStage[2]->setActive(true);
        c->health = 0;
    }
    ASSERT_TRUE(runner.stepUntil(
        [&] {
            for (Car* c : cars)
                if (!c->canBeStacked) return false;
            return true;
        },
        3.0));
    for (Car* c : cars) {
        c->GoToPlayer();
        runner.stepSeconds(0.2);
    }
    runner.stepSeconds(1.5);
    ASSERT_EQ(gm.playerCarAmount, 3);
    ASSERT_EQ(truck().carStacker->transform().childCount(), 3);

    // A sweeping turn sways the column: the top wreck trails the bottom one sideways.
    const eng::Vec3 turnTo = truckAt() + eng::Vec3(30, 0, 10);
    float sway = 0;
    driveUntil([&] { return turnTo; },
               [&] {
                   const eng::Transform& s = truck().carStacker->transform();
                   sway = std::max(sway, flatDistance(s.child(2).position(), s.child(0).position()));
                   return false;
               },
               1.5);
    EXPECT_GT(sway, 0.05f) << "the column sways in a turn";
    driveUntil([&] { return turnTo; }, [] { return false; }, 0.3);
    shot("three_wrecks");

    // Onto the ramp's road, a little short of it, heading north; the stick pushes on.
    release();
    runner.stepSeconds(0.5);
    const eng::Object* ramp = nullptr;
    for (eng::Transform* root : engine.scene().roots())
        if (root->object().compareTag("Ramp")) ramp = &root->object();
    ASSERT_NE(ramp, nullptr);
    const eng::Vec3 rampAt = ramp->transform().position();
    truck().transform().setPosition(rampAt + eng::Vec3(0, 0, -14));
    truck().transform().setRotation(eng::Quat(1, 0, 0, 0));
    runner.stepFrame();
    const eng::Vec3 ahead = rampAt + eng::Vec3(0, 0, 60);
    ASSERT_TRUE(driveUntil([&] { return ahead; }, [&] { return truckAt().y > 2.0f; }, 4.0))
        << "the ramp launches the truck";
    EXPECT_FALSE(truck().truckMovement->enabled());
    EXPECT_FALSE(UIController::instance->inGamePanel->joystick->object().activeSelf())
        << "no steering in the air";
    runner.stepSeconds(0.35);
    shot("truck_over_ramp");
    ASSERT_TRUE(runner.stepUntil([&] { return truck().truckMovement->enabled(); }, 4.0))
        << "the truck lands, at " << truckAt().x << ", " << truckAt().y << ", " << truckAt().z;
    EXPECT_GT(truckAt().z, rampAt.z + 12) << "it came down beyond the ramp";
    runner.stepFrames(3);
    shot("ramp_landing");
    EXPECT_LT(truckAt().y, 1.5f);
    EXPECT_EQ(truck().object().getComponent<eng::RigidBody>(), nullptr);
    // The thumb comes down again and the truck drives on.
    release();
    const eng::Vec3 landed = truckAt();
    driveUntil([&] { return ahead; }, [] { return false; }, 1.0);
    EXPECT_GT(flatDistance(truckAt(), landed), 3.0f);
    EXPECT_EQ(truck().carStacker->transform().childCount(), 3) << "every wreck rode along";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(truck().carStacker->transform().child(i).object().getComponent<Wobblinger>()->enabled());
    release();
    EXPECT_TRUE(problems().empty()) << problems().front();
}

} // namespace
} // namespace game
