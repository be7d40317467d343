/*
 * Checks what happens when buildings and districts appear: a house picks its look, a row of houses
 * comes up on a timer, a rising house moves whoever stands in its way, and a finished district or
 * expansion changes the objects it refers to. The tests create the children or set the references
 * first and then activate the object or step frames, because that is when the components act. Time
 * is counted in frames of 0.02 s.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/volume.h"
#include "game/economy/district_opening.h"
#include "game/economy/houses.h"
#include "game/traffic/ubani_cleaner.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

// Pulls its mover down a little each step, as the character's gravity does.
struct Settle : eng::Cloneable<Settle, eng::Behaviour> {
    void fixedUpdate() override {
        // Nothing else in this scene moves the walker down, so this brings it to rest on the
        // ground. At 50 steps a second, 0.02 a step is one unit a second.
        if (auto* mover = object().getComponent<eng::CharacterMover>()) mover->move(eng::Vec3(0, -0.02f, 0));
    }
};

struct DistrictScene : ::testing::Test, GameFixture {
    DistrictScene() : GameFixture(50) {}

    eng::Object& make(const std::string& name, eng::Object* parent = nullptr, bool active = true) {
        eng::Object& o = scene().createObject(name, parent ? &parent->transform() : nullptr);
        o.setActive(active);
        return o;
    }
    void frames(int n) { runner.stepFrames(n); }

    // The looks are created hidden and before the component, so the component finds all of them
    // and any visible look is its own choice.
    HouseRandomizer& house(int looks) {
        eng::Object& o = make("House");
        for (int i = 0; i < looks; ++i)
            make("Look" + std::to_string(i), &o, false);
        return o.addComponent<HouseRandomizer>();
    }
    // Returns the index of the one visible look, -1 for none and -2 for several, so a single
    // comparison also catches a house that shows two at once.
    static int shownLook(const HouseRandomizer& h) {
        int shown = -1;
        for (int i = 0; i < h.transform().childCount(); ++i)
            if (h.transform().child(i).object().activeSelf()) {
                if (shown >= 0) return -2; // more than one
                shown = i;
            }
        return shown;
    }
};

TEST_F(DistrictScene, AHouseShowsOneLookButNeverTheLastOfSeveral) {
    std::set<int> seen;
    std::vector<HouseRandomizer*> threes;
    // With an even choice, forty houses make it practically certain that both permitted looks turn
    // up. Comparing the whole set also rules out index 2 and the codes -1 and -2.
    for (int i = 0; i < 40; ++i)
        threes.push_back(&house(3));
    HouseRandomizer& single = house(1);
    HouseRandomizer& bare = house(0);
    frames(1);
    for (HouseRandomizer* h : threes)
        seen.insert(shownLook(*h));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    EXPECT_EQ(shownLook(single), 0);
    EXPECT_EQ(shownLook(bare), -1);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 1); // the house with no looks says so
}

TEST_F(DistrictScene, HousesRiseAtOnePointTwoThenEveryFifthOfASecond) {
    eng::Object& group = make("Houses");
    for (int i = 0; i < 4; ++i)
        make("House" + std::to_string(i), &group, false);
    group.addComponent<HousesController>();
    double shownAt[4] = {-1, -1, -1, -1};
    for (int f = 0; f < 120; ++f) {
        frames(1);
        // Keeps only the first frame on which a house is seen. The first frame counts as time 0,
        // and 120 frames reach 2.38 s, well past the last house.
        for (int i = 0; i < 4; ++i)
            if (shownAt[i] < 0 && group.transform().child(i).object().activeSelf()) shownAt[i] = f * 0.02;
    }
    const double expected[] = {1.2, 1.4, 1.6, 1.8};
    // A wait may end on the frame after its time is up: up to one frame late per house.
    for (int i = 0; i < 4; ++i) {
        // 0.021 is one frame plus room for rounding. The late side widens with each house because
        // the waits follow one another: the last house may come between 1.779 and 1.884 s.
        EXPECT_GE(shownAt[i], expected[i] - 0.021) << "house " << i;
        EXPECT_LE(shownAt[i], expected[i] + 0.021 * (i + 1)) << "house " << i;
    }
}

// A house that comes up where the truck or the character stands sets them down beside it, on
// the nearest side that is free, instead of shutting them in or carrying them up onto the roof.
TEST_F(DistrictScene, ARisingHouseSetsWhoeverStandsThereDownBesideIt) {
    // The character ends 1.65 + 0.5 + 0.05 = 2.2 from the house's middle, so x goes from -1 to
    // -2.2 and z stays. The truck needs 1.65 + 1.3 + 0.05 = 3; with west taken, the next nearest
    // way is +z, and since its mover sits 0.3 ahead of its origin, the origin stops at 3 - 0.3 =
    // 2.7.
    struct Case {
        const char* name;
        float radius, height, centerZ; // the mover
        eng::Vec3 at;
        bool westTaken; // a solid where the nearest way out would put it
        eng::Vec3 expected;
    };
    // The house is 3 wide; with the rise's overshoot each side keeps 1.65 + radius + 0.05.
    const Case cases[] = {
        {"the character, in the west half", 0.5f, 2.2f, 0, {-1, 0, 0.2f}, false, {-2.2f, 0, 0.2f}},
        {"the truck, its west side taken", 1.3f, 2.6f, 0.3f, {-1, 0, 0}, true, {-1, 0, 2.7f}},
        {"the character, clear of it", 0.5f, 2.2f, 0, {3, 0, 0}, false, {3, 0, 0}},
    };
    eng::Object& ground = make("Ground");
    // The box is 2 high, so its top lies at y = 0, the height the walker is checked against.
    ground.transform().setPosition(eng::Vec3(0, -1, 0));
    ground.addComponent<eng::BoxVolume>().setSize(eng::Vec3(40, 2, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object& walker = make("Walker");
        walker.transform().setPosition(c.at);
        eng::CharacterMover& mover = walker.addComponent<eng::CharacterMover>();
        mover.setRadius(c.radius);
        mover.setHeight(c.height);
        mover.setCenter(eng::Vec3(0, c.height / 2, c.centerZ));
        walker.addComponent<Settle>();
        eng::Object& wall = make("Wall", nullptr, c.westTaken);
        // Covers x from -4.5 to -3.5. The truck put out to the west would stand at x = -3 and
        // reach -4.3, inside this wall.
        wall.transform().setPosition(eng::Vec3(-4, 0, 0));
        wall.addComponent<eng::BoxVolume>().setSize(eng::Vec3(1, 6, 6));

        eng::Object& house = make("House", nullptr, false);
        eng::Object& look = make("Look", &house, false);
        look.transform().setLocalScale(eng::Vec3(3, 3.2f, 3));
        look.addComponent<eng::BoxVolume>().setCenter(eng::Vec3(0, 0.5f, 0));
        house.addComponent<HouseRandomizer>();
        // The walker settles while the house is still inactive, so a later sideways move can only
        // come from the rise.
        frames(2);
        // Up from the ground over a little under half a second, as the rise clip does.
        house.setActive(true);
        for (int f = 1; f <= 25; ++f) {
            // Only the height grows: 0.09 on the first frame, and full on the 24th, where 1.01 is
            // cut to 1.
            house.transform().setLocalScale(eng::Vec3(1, std::min(1.0f, 0.05f + f * 0.04f), 1));
            frames(1);
        }
        frames(10);
        const eng::Vec3 now = walker.transform().position();
        EXPECT_NEAR(now.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(now.z, c.expected.z, 1e-3f);
        EXPECT_NEAR(now.y, 0, 0.05f) << "on the ground, not the roof";
        // The cases share the same spot, so walker, wall and house have to go before the next one;
        // the ground serves them all.
        scene().destroy(walker);
        scene().destroy(wall);
        scene().destroy(house);
        frames(1);
    }
}

TEST_F(DistrictScene, AShakeKicksTheNoiseForASecondAndEndsAtZero) {
    eng::Object& cam = make("Cam");
    eng::CameraNoise& noise = cam.addComponent<eng::CameraNoise>();
    HouseRandomizer& h = house(2);
    h.VirtualCamera = eng::Ref<eng::VirtualCamera>(&cam.addComponent<eng::VirtualCamera>());
    HouseRandomizer& quiet = house(2); // no camera: never shaken
    frames(1);
    // This gain is not restored: 25 frames into the shake it reads 1.2, and after 55 frames (1.1
    // s) it is 0, not 0.7.
    noise.amplitudeGain = 0.7f;
    eng::startRoutine(h, h.Shake());
    eng::startRoutine(quiet, quiet.Shake());
    frames(25);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 1.2f);
    frames(30);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0);
}

TEST_F(DistrictScene, ABuiltDistrictOpensOnlyTheCleanerTwoLevelsUp) {
    struct Case {
        const char* name;
        bool uban;
        int levels; // between the cleaner and the marker
        bool opens;
    };
    const Case cases[] = {{"grandparent", true, 2, true},
                          {"not a district", false, 2, false},
                          {"parent only", true, 1, false},
                          {"three up", true, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Object& district = make("District");
        UbaniCleaner& cleaner = district.addComponent<UbaniCleaner>();
        eng::Object* parent = &district;
        // Starts at 1 because the marker itself makes up the last level: with 1 its parent is the
        // district, with 2 one "Level" lies between them.
        for (int i = 1; i < c.levels; ++i)
            parent = &make("Level", parent);
        eng::Object& marker = make("Built", parent, false);
        BuiltUban& built = marker.addComponent<BuiltUban>();
        built.uban = c.uban;
        eng::Object& money = make("TutorialMoney");
        built.tutorialMoney = eng::Ref<eng::Object>(&money);
        built.tutorialMoneybool = true;
        // Activation is the trigger, so the flags and the reference are set while the marker is
        // still hidden. The tutorial money disappears in all four cases, whether or not a cleaner
        // opens.
        marker.setActive(true);
        EXPECT_EQ(cleaner.ubanOpened, c.opens);
        EXPECT_FALSE(money.activeSelf());
    }
}

TEST_F(DistrictScene, ABuiltExpansionDropsItsFences) {
    eng::Object& fences = make("Fences");
    eng::Object& expansion = make("Expansion", nullptr, false);
    // The reference is set while the expansion is hidden; the check that follows shows that the
    // fences stay up until it is activated.
    expansion.addComponent<BuiltExpand>().expandFences = eng::Ref<eng::Object>(&fences);
    EXPECT_TRUE(fences.activeSelf());
    expansion.setActive(true);
    EXPECT_FALSE(fences.activeSelf());
}

} // namespace
} // namespace game::test
