// A fresh game in the real town from content/, played the way a player plays it: the thumb on the
// on-screen joystick follows the tutorial's arrows, collects the money pile, pays for the exchange,
// wrecks the tutorial car, unloads it at the intake, collects the cash and taps an upgrade on the
// station's panel. A restart from that save resumes in free play. A second game pays for the first
// expansion and watches the camera tour it.
//
// With SCRAP_SHOTS_DIR set the tests also leave pictures of those moments there.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/ui/canvas.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/money_ledger.h"
#include "game/economy/construction.h"
#include "game/traffic/car.h"
#include "game/ui/tutorial_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

class TownEconomy : public test::PlayedTown {
protected:
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in the town";
        return *o;
    }

    // Drives onto a point and lets go of the stick there.
    bool driveTo(eng::Vec3 at, float within = 1.2f, double seconds = 20) {
        const bool there =
            driveUntil([&] { return at; }, [&] { return flatDistance(truckAt(), at) < within; }, seconds);
        release();
        return there;
    }

    // The step is done, saved, reported, and the next one has begun.
    // `now` is later than the next step where that one passes on its own at once.
    void expectStepPassed(int step, int now = -1) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (now < 0) now = step + 1;
        EXPECT_EQ(TutorialController::instance->activeTutorialIndex, now);
        EXPECT_EQ(store.getInt(TutorialController::kStepKey, -1), now);
        const std::vector<std::string> names = sink.names(eng::AnalyticsSource::Game);
        const auto completed =
            std::find(names.begin(), names.end(), "TutorialStepCompleted: " + std::to_string(step));
        ASSERT_NE(completed, names.end());
        if (step + 1 <= 7) {
            EXPECT_NE(std::find(completed, names.end(), "TutorialStepStarted: " + std::to_string(step + 1)),
                      names.end());
        }
    }
    // The balance, its saved copy and the sum of the saved ledger all agree.
    void expectMoney(int amount) {
        EXPECT_EQ(GameManager::instance->playerMoneyAmount, amount);
        EXPECT_EQ(store.getInt("playerMoneyAmount", -1), amount);
        EXPECT_EQ(ledger::Sum(ledger::Read(store)), amount) << "the ledger reconciles";
    }
    int ledgerTotal(const std::string& reason) {
        int total = 0;
        for (const LedgerEntry& e : ledger::Read(store))
            if (e.reason == reason) total += e.amount;
        return total;
    }
};

TEST_F(TownEconomy, AFreshGameFollowsTheArrowsToTheFirstUpgradeAndResumesThere) {
    loadTown();
    runner.stepFrames(3);
    const double started = runner.elapsed();
    GameManager& gm = *GameManager::instance;
    GameController& gc = *GameController::instance;
    TutorialController& tutorial = *TutorialController::instance;
    ASSERT_EQ(tutorial.activeTutorialIndex, 0);
    EXPECT_EQ(gm.playerMoneyAmount, 0);

    // Step 0: over the money pile in the base, 12 items of 5.
    ASSERT_EQ(gc.tutorialMoney->transform().childCount(), 12);
    const eng::Vec3 pile = gc.tutorialMoney->transform().position() + eng::Vec3(0, 0, 4.8f);
    ASSERT_TRUE(driveUntil([&] { return pile + eng::Vec3(0, 0, 3); },
                           [&] { return gm.playerMoneyAmount >= 60; }, 10));
    release();
    runner.stepSeconds(0.5);
    expectMoney(60);
    expectStepPassed(0);

    // Step 1: stand in the exchange's site until its 50 is paid; the building rises.
    eng::Object& site = find("ExchangeSite");
    ASSERT_TRUE(driveTo(site.transform().position()));
    Construction* exchangeSite = site.getComponent<Construction>();
    ASSERT_NE(exchangeSite, nullptr);
    ASSERT_TRUE(runner.stepUntil([&] { return exchangeSite->constructionHaveItems >= 20; }, 5));
    shot("site_mid_payment");
    ASSERT_TRUE(
        runner.stepUntil([&] { return find("Exchange").transform().child(1).object().activeSelf(); }, 10))
        << "the exchange building rises";
    runner.stepSeconds(0.5);
    expectMoney(10);
    EXPECT_EQ(store.getInt("ExchangeconstructionHaveItems", -1), 50);
    expectStepPassed(1);

    // Step 2: the tutorial car is out; ram it until it bursts, then let the magnet take the wreck.
    ASSERT_TRUE(gc.tutorialCar->activeInHierarchy());
    Car* car = gc.tutorialCar->getComponent<Car>();
    const eng::Ref<eng::Object> carObject(gc.tutorialCar.get());
    for (int rams = 0; !car->destroyed && rams < 8; ++rams) {
        const eng::Vec3 at = carObject->transform().position();
        const eng::Vec3 runUp(at.x + 11, 0, at.z - 2);
        driveUntil([&] { return runUp; }, [&] { return flatDistance(truckAt(), runUp) < 2.5f; }, 12);
        const int health = car->health;
        ASSERT_TRUE(driveUntil([&] { return carObject->transform().position(); },
                               [&] { return car->health < health || car->destroyed; }, 8));
    }
    ASSERT_TRUE(car->destroyed);
    ASSERT_TRUE(runner.stepUntil([&] { return car->canBeStacked; }, 3));
    const eng::Vec3 wreckAt = carObject->transform().position();
    const eng::Vec3 away = truckAt() + (truckAt() - wreckAt) * 4.0f;
    driveUntil([&] { return eng::Vec3(away.x, 0, away.z); },
               [&] { return flatDistance(truckAt(), wreckAt) > gm.magnetRange + 4; }, 4);
    ASSERT_TRUE(
        driveUntil([&] { return carObject->transform().position(); }, [&] { return car->onTruck; }, 8));
    release();
    runner.stepSeconds(1);
    EXPECT_EQ(gm.playerCarAmount, 1);
    expectStepPassed(2);

    // Step 3: wait in the intake; the wreck goes in and the press pays 8 items onto the cash place.
    eng::Object& cash = find("CashStack");
    ASSERT_TRUE(driveTo(find("Intake").transform().position()));
    ASSERT_TRUE(runner.stepUntil([&] { return truck().carStacker->transform().childCount() == 0; }, 8));
    expectStepPassed(3);
    EXPECT_EQ(gm.playerCarAmount, 0);
    // Off the intake towards the cash place while the press is still paying out.
    ASSERT_TRUE(runner.stepUntil([&] { return cash.transform().childCount() >= 1; }, 8));
    driveTo(cash.transform().position() + eng::Vec3(-3, 0, -7), 1.5f, 4);
    shot("press_pays_out");
    ASSERT_TRUE(runner.stepUntil([&] { return cash.transform().childCount() == 8; }, 8))
        << "the wreck pays 8 items";

    // Step 4: collect the cash; once the place stays empty the station appears (step 5 passes itself).
    double affordable = -1;
    ASSERT_TRUE(driveUntil(
        [&] {
            return cash.transform().childCount() ? cash.transform().child(0).position()
                                                 : cash.transform().position();
        },
        [&] {
            if (affordable < 0 && gm.playerMoneyAmount >= gm.speedUpgradePrices[0])
                affordable = runner.elapsed() - started;
            return cash.transform().childCount() == 0 && gm.playerMoneyAmount == 50;
        },
        15));
    release();
    expectMoney(50);
    ASSERT_TRUE(runner.stepUntil([&] { return tutorial.activeTutorialIndex >= 6; }, 5));
    expectStepPassed(4, 6);
    expectStepPassed(5);
    EXPECT_TRUE(gc.upgradeBuilding->activeSelf());
    std::printf("[ tuning ] first upgrade affordable %.1f s into a fresh game\n", affordable);
    RecordProperty("firstUpgradeAffordableSeconds", std::to_string(affordable));

    // Step 6: drive into the station; it parks the truck and opens the panel.
    const eng::Vec3 station = find("StationTrigger").transform().position();
    ASSERT_TRUE(driveTo(station + eng::Vec3(9, 0, 0), 2));
    ASSERT_TRUE(driveUntil([&] { return station; },
                           [&] { return engine.scene().find("UpgradePanel") != nullptr; }, 10));
    release();
    runner.stepSeconds(0.6);
    expectStepPassed(6);
    eng::Object* panel = engine.scene().find("UpgradePanel");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    shot("upgrade_panel");

    // Step 7: a finger taps Speed; the truck gets faster, town traffic comes out.
    const float speedBefore = gm.truckMoveSpeed;
    tap(find("SpeedButton"));
    expectMoney(0);
    EXPECT_EQ(gm.speedUpgradeIndex, 0);
    EXPECT_EQ(store.getInt("Speed", -9), 0);
    EXPECT_FLOAT_EQ(gm.truckMoveSpeed, speedBefore + gm.speedUpgradeValues[0]);
    EXPECT_FLOAT_EQ(store.getFloat("truckMoveSpeed", -1), gm.truckMoveSpeed);
    expectStepPassed(7);
    runner.stepSeconds(2);
    EXPECT_EQ(tutorial.activeTutorialIndex, 8);
    EXPECT_TRUE(gc.resourceCars->activeInHierarchy()) << "town traffic is out";
    // Every coin accounted for: 12 pile items and 8 from the press, 50 into the exchange, the upgrade.
    EXPECT_EQ(ledgerTotal("pickup"), 100);
    EXPECT_EQ(ledgerTotal("site Exchange"), -50);
    EXPECT_EQ(ledgerTotal("upgrade Speed 0"), -50);
    EXPECT_EQ(ledgerTotal("other"), 0);
    // Out of the station: the panel closes and the stick drives again.
    ASSERT_TRUE(driveTo(station + eng::Vec3(14, 0, 0), 2)) << truckAt().x << "," << truckAt().z;
    runner.stepSeconds(1);
    EXPECT_FALSE(engine.scene().find("UpgradePanel"));
    EXPECT_TRUE(problems().empty()) << problems().front();

    // The game starts again from that save: free play, the same money and levels.
    loadTown();
    runner.stepFrames(3);
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 8);
    EXPECT_EQ(GameManager::instance->playerMoneyAmount, 0);
    EXPECT_EQ(GameManager::instance->speedUpgradeIndex, 0);
    EXPECT_EQ(GameManager::instance->capacityUpgradeIndex, -1);
    EXPECT_FLOAT_EQ(GameManager::instance->truckMoveSpeed,
                    speedBefore + GameManager::instance->speedUpgradeValues[0]);
    EXPECT_TRUE(find("Exchange").transform().child(1).object().activeSelf()) << "the paid exchange stands";
    EXPECT_FALSE(GameController::instance->tutorialMoney->activeSelf());
    EXPECT_TRUE(GameController::instance->upgradeBuilding->activeSelf());
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownEconomy, TheFirstExpansionRaisesItsHousesAndToursThem) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("playerMoneyAmount", 870);
    loadTown();
    runner.stepFrames(3);
    eng::Object& lot = find("Expansion1Site");
    Construction* site = lot.getComponent<Construction>();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->constructionPrice, 850);
    // From the lot's front edge, clear of the traffic on the base's northern road.
    truck().transform().setPosition(lot.transform().position() + eng::Vec3(0, 0, -9));
    runner.stepFrame();
    ASSERT_TRUE(driveTo(lot.transform().position(), 1.5f, 10)) << truckAt().x << "," << truckAt().z;
    ASSERT_TRUE(site->builtObject);
    ASSERT_FALSE(site->builtObject->activeSelf());
    ASSERT_TRUE(runner.stepUntil([&] { return site->builtObject->activeSelf(); }, 20));
    EXPECT_EQ(GameManager::instance->playerMoneyAmount, 20);
    const std::vector<LedgerEntry> entries = ledger::Read(store);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().reason, "opening balance") << "the money saved before the ledger began";
    EXPECT_EQ(entries.front().amount, 870);
    EXPECT_EQ(ledger::Sum(entries), 20);
    EXPECT_EQ(GameController::instance->levelIndex, 1);
    EXPECT_EQ(store.getInt("ExpansionLot1constructionHaveItems", -1), 850);
    ASSERT_EQ(site->unhideObjectsListAfterBuilt.size(), 2u);
    EXPECT_TRUE(site->unhideObjectsListAfterBuilt[0]->activeSelf()) << "the district opens";
    EXPECT_TRUE(site->unhideObjectsListAfterBuilt[1]->activeSelf()) << "the second expansion shows";
    const std::vector<std::string> names = sink.names(eng::AnalyticsSource::Game);
    EXPECT_NE(std::find(names.begin(), names.end(), "LevelReached: 1"), names.end());
    runner.stepSeconds(1.0);
    shot("expansion_tour");
    runner.stepSeconds(6);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// A damaged or edited save: every value out of its sound range is put back to the nearest
// sound one with one error naming it, the ledger takes the money correction, and the town
// plays on without another word.
TEST_F(TownEconomy, ADamagedSaveIsPutBackInRangeOneErrorEachAndTheTownPlaysOn) {
    store.setInt("Speed", 1);
    store.setFloat("truckMoveSpeed", std::numeric_limits<float>::quiet_NaN());
    store.setInt("Capacity", 99);
    store.setInt("carMaxCapacity", -3);
    store.setInt("Level", -7);
    store.setInt("truckDamage", 1000);
    store.setInt("levelIndex", 99);
    store.setInt("playerMoneyAmount", -40);
    store.setInt(TutorialController::kStepKey, -3);
    store.setInt("ExchangeconstructionHaveItems", -10);
    loadTown();
    runner.stepFrames(3);
    const GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.speedUpgradeIndex, 1);
    EXPECT_FLOAT_EQ(gm.truckMoveSpeed, 14 + 2 + 2)
        << "a speed that is no number: what the bought levels give";
    EXPECT_EQ(gm.capacityUpgradeIndex, 3) << "the last of four prices";
    EXPECT_EQ(gm.carMaxCapacity, 3);
    EXPECT_EQ(gm.levelUpgradeIndex, -1);
    EXPECT_EQ(gm.truckDamage, 1 + 1 + 1 + 2);
    EXPECT_EQ(GameController::instance->levelIndex, 3) << "the town has three expansion sites";
    expectMoney(0);
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 0);
    EXPECT_EQ(find("ExchangeSite").getComponent<Construction>()->constructionHaveItems, 0);

    for (const char* key : {"\"Speed\"", "\"truckMoveSpeed\"", "\"Capacity\"", "\"carMaxCapacity\"",
                            "\"Level\"", "\"truckDamage\"", "\"levelIndex\"", "\"playerMoneyAmount\"",
                            "\"activeTutorialIndex\"", "\"ExchangeconstructionHaveItems\""}) {
        int errors = 0;
        for (const eng::LogEntry& e : log.entries())
            errors += e.level == eng::LogLevel::Error && e.message.find(key) != std::string::npos;
        EXPECT_EQ(errors, std::string(key) == "\"Speed\"" ? 0 : 1) << key;
    }
    const size_t reported = problems().size();
    EXPECT_EQ(reported, 9u);

    // It plays: the truck drives off and picks up the tutorial's money, nothing more is logged.
    const eng::Vec3 pile =
        GameController::instance->tutorialMoney->transform().position() + eng::Vec3(0, 0, 7.8f);
    EXPECT_TRUE(driveUntil([&] { return pile; }, [&] { return gm.playerMoneyAmount >= 5; }, 10));
    release();
    runner.stepSeconds(1);
    EXPECT_EQ(problems().size(), reported) << problems().back();
    EXPECT_EQ(ledger::Sum(ledger::Read(store)), gm.playerMoneyAmount);
}

} // namespace
} // namespace game
