// The real town from content/, on foot: the truck waits at a stop and the character gets out,
// walks with the joystick to pay for a site and to open the upgrade panel, walks back and
// boards, and the truck drives on. A second game opens the littered district from a save,
// sweeps it clean and watches the clean-up.
//
// With SCRAP_SHOTS_DIR set the tests also leave pictures of those moments there.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/physics/volume.h"
#include "game/character/player_controller.h"
#include "game/character/player_movement.h"
#include "game/core/game_manager.h"
#include "game/economy/construction.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_panel.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

class TownOnFoot : public test::PlayedTown {
protected:
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in the town";
        return *o;
    }
    eng::Object& character() { return PlayerController::instance->object(); }
    eng::Vec3 characterAt() { return character().transform().position(); }
    // Walks the character onto a point and lets go of the stick there.
    bool walkTo(eng::Vec3 at, float within = 0.8f, double seconds = 30) {
        const bool there = runner.stepUntil(
            [&] {
                if (flatDistance(characterAt(), at) < within) return true;
                steerFrom(characterAt(), at);
                return false;
            },
            seconds);
        release();
        return there;
    }
    bool walkThrough(std::initializer_list<eng::Vec3> points, float within = 0.8f) {
        for (const eng::Vec3& p : points)
            if (!walkTo(p, within)) {
                ADD_FAILURE() << "stuck at " << characterAt().x << "," << characterAt().z << " on the way to "
                              << p.x << "," << p.z;
                return false;
            }
        return true;
    }
    // Drives onto a point and lets go of the stick there.
    bool driveTo(eng::Vec3 at, float within = 1.2f, double seconds = 20) {
        const bool there =
            driveUntil([&] { return at; }, [&] { return flatDistance(truckAt(), at) < within; }, seconds);
        release();
        return there;
    }
};

TEST_F(TownOnFoot, TheCharacterGetsOutAtAStopPaysASiteOpensThePanelAndDrivesOnAgain) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("playerMoneyAmount", 950);
    loadTown();
    runner.stepFrames(3);
    ASSERT_TRUE(PlayerController::instance);
    EXPECT_TRUE(truck().controllingByPlayer) << "every game begins at the wheel";
    EXPECT_FALSE(character().activeSelf()) << "seated, the character is hidden";

    // The truck waits in the first stop's area until the character steps out beside it.
    eng::Object& stop = find("TruckStop1");
    TriggerPoint* area = stop.transform().child(0).object().getComponent<TriggerPoint>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(driveTo(stop.transform().position(), 1.0f, 10));
    ASSERT_TRUE(runner.stepUntil([&] { return character().activeSelf(); }, 3));
    EXPECT_FALSE(truck().controllingByPlayer);
    EXPECT_FALSE(area->object().activeSelf()) << "the stop's area waits until the truck has gone";
    runner.stepSeconds(1); // down onto the ground
    EXPECT_TRUE(character().getComponent<PlayerMovement>()->isGrounded);
    EXPECT_LT(characterAt().y, 0.3f);
    const eng::Vec3 parked = truckAt();
    steerFrom(characterAt(), characterAt() + eng::Vec3(1, 0, 1));
    runner.stepSeconds(1.5); // a few steps while the camera comes over to the character
    release();
    shot("onfoot_beside_truck");

    // On foot to the first expansion's site, which takes the money while the character stands in it.
    eng::Object& lot = find("Expansion1Site");
    Construction* site = lot.getComponent<Construction>();
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(walkThrough({eng::Vec3(-8, 0, 20), lot.transform().position()}));
    EXPECT_LT(flatDistance(truckAt(), parked), 0.1f)
        << "the parked truck stays put while the character walks";
    ASSERT_TRUE(runner.stepUntil([&] { return site->builtObject->activeSelf(); }, 25));
    EXPECT_EQ(GameManager::instance->playerMoneyAmount, 100);
    runner.stepSeconds(2);
    shot("houses_rising");

    // On to the upgrade station, whose panel opens for the character too.
    eng::Object& panel = UIController::instance->inGamePanel->upgradePanel->object();
    EXPECT_FALSE(panel.activeSelf());
    eng::Object& station = find("StationTrigger");
    const eng::Vec3 stationAt = station.transform().position();
    ASSERT_TRUE(walkThrough({eng::Vec3(-14, 0, 20), stationAt + eng::Vec3(10, 0, 0), stationAt}));
    runner.stepSeconds(0.5);
    EXPECT_TRUE(panel.activeSelf()) << "the panel opens on foot";
    ASSERT_TRUE(walkTo(stationAt + eng::Vec3(8, 0, 0)));
    runner.stepSeconds(0.5);

    // Back to the truck's door; after the wait the character is seated and the truck drives.
    eng::Object& door = find("BoardingArea");
    ASSERT_TRUE(walkTo(door.transform().position(), 0.5f, 40));
    ASSERT_TRUE(runner.stepUntil([&] { return truck().controllingByPlayer; }, 3));
    EXPECT_FALSE(character().activeSelf());
    // Paying for the expansion took the parked truck to the lot's front, far from the stop:
    // the stop's area is back at once.
    ASSERT_GT(flatDistance(truckAt(), stop.transform().position()), 10.0f);
    ASSERT_TRUE(runner.stepUntil([&] { return area->object().activeSelf(); }, 1));

    // At the second stop the character gets out and boards again at once: the area stays
    // hidden while the truck is within 10 of it and shows once it is farther.
    eng::Object& stop2 = find("TruckStop2");
    TriggerPoint* area2 = stop2.transform().child(0).object().getComponent<TriggerPoint>();
    ASSERT_TRUE(driveTo(stop2.transform().position(), 1.0f, 15)) << truckAt().x << "," << truckAt().z;
    ASSERT_TRUE(runner.stepUntil([&] { return character().activeSelf(); }, 3));
    EXPECT_FALSE(area2->object().activeSelf());
    runner.stepSeconds(1);
    ASSERT_TRUE(walkTo(door.transform().position(), 0.5f, 10));
    ASSERT_TRUE(runner.stepUntil([&] { return truck().controllingByPlayer; }, 3)) << "boards again";
    const eng::Vec3 stop2At = stop2.transform().position();
    ASSERT_TRUE(driveTo(stop2At + eng::Vec3(0, 0, -8), 1.0f, 8));
    runner.stepFrames(3);
    EXPECT_FALSE(area2->object().activeSelf()) << "within 10 of the stop the area stays hidden";
    ASSERT_TRUE(driveTo(stop2At + eng::Vec3(0, 0, -14), 1.0f, 8));
    ASSERT_TRUE(runner.stepUntil([&] { return area2->object().activeSelf(); }, 2)) << "beyond 10 it is back";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownOnFoot, TheLitteredDistrictIsSweptCleanAndItsPlacesSink) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("ExpansionLot1constructionHaveItems", 850); // the second expansion shows after the first
    store.setInt("ExpansionLot2constructionHaveItems", 400);
    loadTown();
    runner.stepSeconds(6); // the places lay out their piles
    eng::Object& district = find("DistrictC");
    UbaniCleaner* cleaner = district.getComponent<UbaniCleaner>();
    ASSERT_NE(cleaner, nullptr);
    EXPECT_TRUE(cleaner->ubanOpened) << "the paid site opened the district";
    std::vector<eng::Object*> places{cleaner->garbagePlace.get(), cleaner->garbagePlace1.get()};
    for (eng::Object* place : places) {
        ASSERT_NE(place, nullptr);
        EXPECT_GE(place->transform().childCount(), GarbagePlace::kMinPiles);
        EXPECT_LE(place->transform().childCount(), GarbagePlace::kMaxPiles);
    }
    // The piles lie spread over the place, not in one heap.
    std::vector<eng::Vec3> spots;
    for (eng::Transform* pile : places[0]->transform().children())
        for (eng::Transform* look : pile->children())
            if (look->object().activeSelf()) spots.push_back(look->position());
    ASSERT_FALSE(spots.empty());
    float spread = 0;
    for (const eng::Vec3& s : spots)
        spread = std::max(spread, flatDistance(s, spots[0]));
    EXPECT_GT(spread, 8.0f);
    EXPECT_FALSE(cleaner->cleaned);

    truck().transform().setPosition(district.transform().position() + eng::Vec3(0, 0, -16));
    runner.stepSeconds(2);
    shot("littered_district");
    auto nextPile = [&]() -> eng::Object* {
        for (eng::Object* place : places)
            for (eng::Transform* pile : place->transform().children()) {
                const Garbage* g = pile->object().getComponent<Garbage>();
                if (g && g->pickedUp) continue;
                for (eng::Transform* look : pile->children())
                    if (look->object().activeSelf()) return &look->object();
            }
        return nullptr;
    };
    for (int tries = 0; tries < 400; ++tries) {
        eng::Object* look = nextPile();
        if (!look) break;
        const eng::Vec3 at = look->transform().position();
        driveTo(at, 1.5f, 8);
        runner.stepFrames(2);
    }
    release();
    ASSERT_EQ(nextPile(), nullptr) << "every pile swept";
    ASSERT_TRUE(runner.stepUntil(
        [&] { return places[0]->transform().childCount() == 0 && places[1]->transform().childCount() == 0; },
        2));
    runner.stepSeconds(2.5);
    shot("cleanup_view");
    ASSERT_TRUE(runner.stepUntil([&] { return cleaner->cleaned; }, 6));
    for (eng::Object* place : places)
        EXPECT_NEAR(place->transform().parent()->localPosition().y, UbaniCleaner::kSunkHeight, 0.05f);
    ASSERT_TRUE(truck().nextUbaniIndicator);
    EXPECT_EQ(truck().nextUbaniIndicator->target.get(), cleaner->nextUbani.get()) << "the arrow moves on";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

} // namespace
} // namespace game
