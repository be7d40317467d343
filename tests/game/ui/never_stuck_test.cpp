// The places where a new player got stuck in the tutorial, played the way they happened: the
// thumb on the stick in the real town, at the awkward moments a first-time player picks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "game/autopilot/lost_watch.h"
#include "game/character/player_controller.h"
#include "game/character/player_movement.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"
#include "game/traffic/car.h"
#include "game/truck/truck_stop_point.h"
#include "game/ui/guide.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/on_foot_guide.h"
#include "game/ui/settings_panel.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_hint.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

class NeverStuck : public test::PlayedTown {
protected:
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in the town";
        return *o;
    }
    // A save that stands at the station's step: the exchange paid, 50 to spend.
    void loadAtStep(int step, int money) {
        store.setInt(TutorialController::kStepKey, step);
        store.setInt("playerMoneyAmount", money);
        store.setInt("ExchangeconstructionHaveItems", 50);
        loadTown();
        runner.stepFrames(3);
    }
    bool panelOpen() {
        UpgradePanel* panel = UIController::instance->inGamePanel->upgradePanel.get();
        return panel && panel->object().activeInHierarchy();
    }
    eng::Vec3 station() { return find("StationTrigger").transform().position(); }
    bool insideStation() {
        return std::abs(truckAt().x - station().x) < 2 && std::abs(truckAt().z - station().z) < 2;
    }
};

// The panel is open whenever the truck stands in the station, however it came and went: straight
// in, out and back at once (inside the panel's closing), stopping on the edge, in and out again.
TEST_F(NeverStuck, TheUpgradePanelIsOpenWheneverTheTruckStandsInTheStation) {
    struct Case {
        const char* name;
        double outFor; // seconds the truck drives out before turning back in
    };
    for (const Case c : {Case{"back at once", 0.0}, Case{"back within the closing", 0.1},
                         Case{"back a little later", 0.4}, Case{"back much later", 2.0}}) {
        SCOPED_TRACE(c.name);
        loadAtStep(6, 50);
        const eng::Vec3 mouth = station() + eng::Vec3(9, 0, 0);
        ASSERT_TRUE(
            driveUntil([&] { return mouth; }, [&] { return flatDistance(truckAt(), mouth) < 2; }, 20));
        ASSERT_TRUE(driveUntil([&] { return station(); }, [&] { return panelOpen(); }, 10))
            << "the panel opens";
        release();
        runner.stepSeconds(1.2); // the truck glides onto its place
        EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 7);

        // Out of the trigger, then back in.
        const eng::Vec3 out = station() + eng::Vec3(12, 0, 0);
        ASSERT_TRUE(driveUntil([&] { return out; },
                               [&] { return !insideStation() && truckAt().x > station().x + 3.5f; }, 6));
        driveUntil([&] { return out; }, [] { return false; }, c.outFor);
        ASSERT_TRUE(driveUntil([&] { return station(); }, [&] { return insideStation(); }, 8));
        release();
        runner.stepSeconds(2);
        EXPECT_TRUE(insideStation());
        EXPECT_TRUE(panelOpen()) << "the truck stands in the station";
        runner.stepSeconds(3);
        EXPECT_TRUE(panelOpen()) << "and it stays open";
        store.deleteAll();
    }
}

// A player parks on the ring the step's marker shows, and the station takes it from there; the
// step before passes at once, and its line is the same, so nothing flashes past.
TEST_F(NeverStuck, ParkingOnTheStationsRingOpensThePanel) {
    loadAtStep(4, 50);
    TutorialController& tutorial = *TutorialController::instance;
    const TutorialHint* hint = engine.scene().findAll<TutorialHint>().front();
    EXPECT_EQ(hint->hintFor(5), hint->hintFor(6)) << "step 5 passes at once: its line must not flash";
    tutorial.OnCompleteTutorialStep(4, true, true);
    ASSERT_TRUE(runner.stepUntil([&] { return tutorial.activeTutorialIndex == 6; }, 2));
    const eng::Vec3 ring = tutorial.activeTutorialPoint->transform().position();
    ASSERT_TRUE(driveUntil([&] { return ring; },
                           [&] { return flatDistance(truckAt(), ring) < 1.5f || panelOpen(); }, 25));
    release();
    ASSERT_TRUE(runner.stepUntil([&] { return panelOpen(); }, 2)) << "parked on the ring, the panel opens";
    EXPECT_EQ(tutorial.activeTutorialIndex, 7);
}

// At each truck stop, every way a player leaves the game and comes back or gets out and in:
// pause and resume in the waiting area, quit on foot and start again, get out and straight back
// in. Afterwards the truck is in view and goes where the stick pushes it.
TEST_F(NeverStuck, AtEveryStopTheTruckStaysInViewAndAnswersTheStick) {
    enum class Way { PauseInTheArea, QuitOnFoot, OutAndStraightIn };
    for (const char* stopName : {"TruckStop1", "TruckStop2"})
        for (const Way way : {Way::PauseInTheArea, Way::QuitOnFoot, Way::OutAndStraightIn}) {
            SCOPED_TRACE(std::string(stopName) + " way " + std::to_string(int(way)));
            store.deleteAll();
            loadAtStep(8, 0);
            LostWatch watch;
            auto look = [&] { watch.look(engine, runner.elapsed()); };
            auto frames = [&](double seconds, auto&& each) {
                return runner.stepUntil(
                    [&] {
                        each();
                        look();
                        return false;
                    },
                    seconds);
            };
            const eng::Vec3 stop = find(stopName).transform().position();
            ASSERT_TRUE(driveUntil(
                [&] {
                    look();
                    return stop;
                },
                [&] { return flatDistance(truckAt(), stop) < 1; }, 25));
            release();
            eng::Object& character = PlayerController::instance->object();
            if (way == Way::PauseInTheArea) {
                SettingsPanel* settings = engine.scene().findAll<SettingsPanel>().front();
                settings->Open();
                frames(3, [] {});
                settings->Close();
            }
            ASSERT_TRUE(runner.stepUntil(
                [&] {
                    look();
                    return character.activeSelf();
                },
                4))
                << "the driver gets out";
            frames(1, [] {});
            if (way == Way::QuitOnFoot) {
                loadTown();
                runner.stepFrames(3);
            } else {
                eng::Object& door = find("BoardingArea");
                const bool boarded = runner.stepUntil(
                    [&] {
                        look();
                        if (TruckController::instance->controllingByPlayer) return true;
                        steerFrom(PlayerController::instance->transform().position(),
                                  door.transform().position());
                        return false;
                    },
                    15);
                release();
                ASSERT_TRUE(boarded) << "back in";
            }
            // Away from the stop with the stick: the truck moves and the camera keeps it.
            const eng::Vec3 from = truckAt();
            const eng::Vec3 away = from + eng::Vec3(0, 0, from.z > 20 ? -25 : 25);
            driveUntil(
                [&] {
                    look();
                    return away;
                },
                [] { return false; }, 5);
            release();
            EXPECT_GT(flatDistance(truckAt(), from), 8) << "the stick drives the truck";
            EXPECT_TRUE(LostWatch::inView(engine, truckAt(), ui().screenSize().x / ui().screenSize().y));
            for (const LostHit& hit : watch.hits())
                ADD_FAILURE() << "lost: " << hit.what << " from " << hit.at << " s at " << hit.where.x << ", "
                              << hit.where.z;
        }
}

// A stop's area takes the truck at any angle, and a truck may wait out anywhere: parked with the
// door side against a house (as at district B's stop, beside the first expansion's house) or
// over the town's edge, the character still steps out onto ground and walks to the boarding spot.
TEST_F(NeverStuck, ParkedAgainstAHouseOrTheTownsEdgeTheCharacterStepsOutAndBoardsAgain) {
    struct Case {
        const char* name;
        eng::Vec3 at;
        eng::Vec3 heading;
    };
    for (const Case c : {Case{"seed 13's spot at district B's stop", {9.76f, 0, 51.95f}, {-0.92f, 0, 0.4f}},
                         Case{"door side against a house", {31.5f, 0, 36}, {0, 0, -1}},
                         Case{"door side over the town's edge", {0, 0, 118.5f}, {1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        store.deleteAll();
        store.setInt("ExpansionLot1constructionHaveItems", 850);
        loadAtStep(8, 0);
        TruckController& t = truck();
        t.transform().setPosition(c.at);
        t.transform().setRotation(eng::fromEuler({0, glm::degrees(std::atan2(c.heading.x, c.heading.z)), 0}));
        runner.stepFrames(2);
        ASSERT_LT(flatDistance(t.transform().forward(), glm::normalize(c.heading)), 0.01f);
        find("TruckStop2").getComponent<TruckStopPoint>()->OnTruckStop();
        eng::Object& character = PlayerController::instance->object();
        runner.stepSeconds(1);
        EXPECT_GT(character.transform().position().y, -0.3f) << "out onto the ground";
        EXPECT_TRUE(character.getComponent<PlayerMovement>()->isGrounded);
        eng::Object& door = find("BoardingArea");
        const bool boarded = runner.stepUntil(
            [&] {
                if (truck().controllingByPlayer) return true;
                steerFrom(character.transform().position(), door.transform().position());
                return false;
            },
            10);
        release();
        EXPECT_TRUE(boarded) << "walked straight at the boarding spot from "
                             << character.transform().position().x << ", "
                             << character.transform().position().z;
    }
}

// A bus shelter is solid: driven at along its length, from beside its stop, the truck stops against it.
TEST_F(NeverStuck, TheTruckStopsAgainstEachBusShelter) {
    loadAtStep(8, 0);
    for (const char* stopName : {"TruckStop1", "TruckStop2"}) {
        SCOPED_TRACE(stopName);
        eng::Transform* shelter = nullptr;
        for (eng::Transform* child : find(stopName).transform().children())
            if (child->object().name() == "Shelter") shelter = child;
        ASSERT_NE(shelter, nullptr);
        const eng::Vec3 at = shelter->position();
        const float halfLength = shelter->localScale().x / 2;
        truck().transform().setPosition(eng::Vec3(at.x + halfLength + 5, 0, at.z));
        truck().transform().setRotation(eng::fromEuler({0, -90, 0}));
        runner.stepFrames(2);
        const eng::Vec3 beyond(at.x - halfLength - 6, 0, at.z);
        driveUntil([&] { return beyond; }, [] { return false; }, 2.5);
        release();
        EXPECT_GT(truckAt().x, at.x + halfLength + 1) << "the truck stays short of the shelter";
    }
}

// Free play has a guide: one line and the truck's one arrow for the next thing worth doing. It
// fades once the player has done that kind of thing a few times, comes back when they seem
// stuck, and remembers over a restart.
TEST_F(NeverStuck, AfterTheTutorialTheGuideShowsTheNextThingFadesAndComesBack) {
    loadAtStep(8, 0);
    runner.stepSeconds(0.5);
    const Guide& guide = *engine.scene().findAll<Guide>().front();
    const Indicator& arrow = *TruckController::instance->tutorialIndicator;
    const eng::UiLabel& line =
        *engine.scene().find("Banner")->transform().child(0).object().getComponent<eng::UiLabel>();
    EXPECT_EQ(guide.kind(), Guide::Kind::Ram) << "nothing earned yet: a car to ram";
    EXPECT_FALSE(line.text.empty());
    EXPECT_EQ(line.text, Texts::of(engine).get(guide.line()));
    EXPECT_TRUE(arrow.target);
    EXPECT_EQ(arrow.target, guide.target());
    EXPECT_FALSE(TruckController::instance->shredderIndicator->object().activeInHierarchy())
        << "one arrow at a time";
    EXPECT_FALSE(TruckController::instance->nextUbaniIndicator->object().activeInHierarchy());

    // The balance pays an upgrade: the guide says so and points at the station.
    GameManager& gm = *GameManager::instance;
    gm.playerMoneyAmount = 5000;
    runner.stepSeconds(0.5);
    EXPECT_EQ(guide.kind(), Guide::Kind::Upgrade);
    EXPECT_EQ(arrow.target.get(), &find("StationTrigger"));

    // Three upgrades bought a while apart: the guide no longer shows upgrades...
    for (int i = 0; i < Guide::kFadeAfter; ++i) {
        gm.speedUpgradeIndex += 1;
        runner.stepSeconds(4);
    }
    EXPECT_EQ(guide.timesDone(Guide::Kind::Upgrade), Guide::kFadeAfter);
    EXPECT_NE(guide.kind(), Guide::Kind::Upgrade);
    // ...until the player seems stuck: nothing gained or spent for a while.
    EXPECT_TRUE(
        runner.stepUntil([&] { return guide.kind() == Guide::Kind::Upgrade; }, Guide::kStuckSeconds + 2));
    EXPECT_TRUE(guide.seemsStuck());
    EXPECT_EQ(arrow.target.get(), &find("StationTrigger"));

    // What the player has done is kept over a restart.
    loadTown();
    runner.stepSeconds(0.5);
    EXPECT_EQ(engine.scene().findAll<Guide>().front()->timesDone(Guide::Kind::Upgrade), Guide::kFadeAfter);

    // Hours of play-on stop the count where the loader's range ends, so the next start does not
    // find it out of range.
    store.setInt(Guide::keyFor(Guide::Kind::Upgrade), Guide::kMostCounted);
    loadTown();
    runner.stepSeconds(0.5);
    GameManager& again = *GameManager::instance;
    again.playerMoneyAmount = 5000;
    again.speedUpgradeIndex += 1;
    runner.stepSeconds(4);
    EXPECT_EQ(store.getInt(Guide::keyFor(Guide::Kind::Upgrade)), Guide::kMostCounted);
}

// With the traffic moving, the car the guide's arrow shows stays the one shown while it is
// about as near as the nearest; only a car much nearer takes the arrow over.
TEST_F(NeverStuck, TheGuidesArrowStaysOnTheCarItShowsUntilAnotherIsMuchNearer) {
    loadAtStep(8, 0);
    runner.stepSeconds(3); // the traffic comes out
    std::vector<Car*> cars;
    for (Car* car : engine.scene().findAll<Car>())
        if (car->object().activeInHierarchy() && !car->destroyed && !car->onTruck) cars.push_back(car);
    ASSERT_GE(cars.size(), 2u) << engine.scene().findAll<Car>().size() << " cars in all";
    for (std::size_t i = 2; i < cars.size(); ++i)
        cars[i]->object().setActive(false);
    Car& a = *cars[0];
    Car& b = *cars[1];
    const eng::Vec3 truckStands = truckAt();
    eng::Vec3 aAt = truckStands + eng::Vec3(10, 0, 0), bAt = truckStands + eng::Vec3(0, 0, -12);
    // The cars held where the test puts them, whatever their driving would do.
    auto hold = [&](double seconds) {
        runner.stepUntil(
            [&] {
                a.transform().setPosition(aAt);
                b.transform().setPosition(bAt);
                return false;
            },
            seconds);
    };
    const Guide& guide = *engine.scene().findAll<Guide>().front();
    hold(0.6);
    ASSERT_EQ(guide.kind(), Guide::Kind::Ram);
    EXPECT_EQ(guide.target().get(), &a.object()) << "the nearest car";
    bAt = truckStands + eng::Vec3(0, 0, -8);
    hold(0.6);
    EXPECT_EQ(guide.target().get(), &a.object()) << "another a little nearer: the arrow stays";
    bAt = truckStands + eng::Vec3(0, 0, -5);
    hold(0.6);
    EXPECT_EQ(guide.target().get(), &b.object()) << "another much nearer takes the arrow";
}

// Signs that misled: the tutorial's pointers stay on the other upgrade cards after the tutorial's
// purchase, and the spot that takes the character back in shows while driving.
TEST_F(NeverStuck, SignsShowOnlyWhereTheyMeanSomething) {
    loadAtStep(7, 500);
    eng::Object& marking = find("BoardingArea").transform().child(0).object();
    EXPECT_FALSE(marking.activeSelf()) << "driving: no boarding spot";
    UpgradeBuilding& station = *find("StationTrigger").getComponent<UpgradeBuilding>();
    station.ShowUpgradePanel();
    runner.stepFrames(2);
    UpgradePanel& panel = *UIController::instance->inGamePanel->upgradePanel;
    panel.upgradeBtnsList.front()->OnClickUpgrade(); // the tutorial's purchase
    for (const eng::Ref<UpgradeBtn>& b : panel.upgradeBtnsList)
        EXPECT_FALSE(b->tutorialArrow->activeSelf())
            << "no tutorial pointer on " << b->object().name() << " after the tutorial";
}

// A player who drove on before the first cash pile was all picked up reaches the buy step
// short of every price. The tutorial says what to do and the traffic comes out to do it with.
TEST_F(NeverStuck, ShortOfEveryPriceAtTheBuyStepTheTrafficComesOutAndTheLineSaysWhy) {
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "resumed at the buy step" : "reaching the buy step");
        store.deleteAll();
        loadAtStep(resumed ? 7 : 6, 40);
        if (!resumed) {
            EXPECT_FALSE(GameController::instance->resourceCars->activeSelf());
            find("StationTrigger").getComponent<UpgradeBuilding>()->ShowUpgradePanel();
        }
        runner.stepSeconds(0.5);
        ASSERT_EQ(TutorialController::instance->activeTutorialIndex, 7);
        EXPECT_TRUE(GameController::instance->resourceCars->activeInHierarchy()) << "cars to ram";
        const TutorialHint& hint = *engine.scene().findAll<TutorialHint>().front();
        EXPECT_EQ(hint.label->text, Texts::of(engine).get(hint.shortOfMoney));
        GameManager::instance->playerMoneyAmount = 60;
        runner.stepFrames(2);
        EXPECT_EQ(hint.label->text, Texts::of(engine).get(hint.hintFor(7)))
            << "once it pays, the line is the step's own";
    }
}

// Out at a truck stop in the middle of a step only the truck can do: the parked truck's arrow
// goes, the line says to walk back, and the character's own arrow points at the boarding spot.
TEST_F(NeverStuck, OutOfTheTruckWhereTheTruckIsNeededTheLineAndArrowLeadBack) {
    loadAtStep(3, 0);
    const eng::Vec3 stop = find("TruckStop1").transform().position();
    ASSERT_TRUE(driveUntil([&] { return stop; }, [&] { return flatDistance(truckAt(), stop) < 1; }, 25));
    release();
    eng::Object& character = PlayerController::instance->object();
    ASSERT_TRUE(runner.stepUntil([&] { return character.activeSelf(); }, 4));
    runner.stepSeconds(0.5);
    const OnFootGuide& onFoot = *engine.scene().findAll<OnFootGuide>().front();
    const eng::UiLabel& line =
        *engine.scene().find("Banner")->transform().child(0).object().getComponent<eng::UiLabel>();
    EXPECT_EQ(line.text, Texts::of(engine).get(onFoot.backToTruck));
    EXPECT_FALSE(TruckController::instance->tutorialIndicator->object().activeInHierarchy())
        << "the parked truck's arrow";
    const Indicator& own = *PlayerController::instance->tutorialIndicator;
    EXPECT_EQ(own.target.get(), &find("BoardingArea"));
    EXPECT_TRUE(own.indicatorObj->activeInHierarchy()) << "the character's arrow shows the way";

    // Walking off, the character stays in the camera's view (the walking view stood still on the
    // start pad while the character walked off the screen).
    const float aspect = ui().screenSize().x / ui().screenSize().y;
    LostWatch watch;
    for (const eng::Vec3 way : {eng::Vec3(-20, 0, 0), eng::Vec3(0, 0, -20), eng::Vec3(20, 0, 20)}) {
        runner.stepUntil(
            [&] {
                const eng::Vec3 at = character.transform().position();
                steerFrom(at, at + way);
                watch.look(engine, runner.elapsed());
                return false;
            },
            4);
        release();
        EXPECT_TRUE(LostWatch::inView(engine, character.transform().position() + eng::Vec3(0, 1, 0), aspect))
            << "walked to " << character.transform().position().x << ", "
            << character.transform().position().z;
    }
    EXPECT_TRUE(watch.hits().empty());
}

} // namespace
} // namespace game
