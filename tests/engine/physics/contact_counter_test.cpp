/*
 * Checks that a ContactCounter turns the trigger notifications of an object with several volumes
 * into one enter and one exit per volume met. The Counted behaviour records each notification
 * twice over, once as it arrives and once if the counter lets it through, and the first test
 * compares the two lists while a truck moves in and out of a zone. The second test calls a counter
 * directly, without physics notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/character_mover.h"
#include "engine/physics/contact_counter.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "tests/engine/engine_fixture.h"

namespace eng {
namespace {

// Writes what the raw notifications say and what the counter lets through.
struct Counted : Cloneable<Counted, Behaviour> {
    ContactCounter contacts;
    std::vector<std::string> raw, once;
    void onTriggerEnter(Volume& other) override {
        raw.push_back("+" + other.object().name());
        if (contacts.enter(other)) once.push_back("+" + other.object().name());
    }
    void onTriggerExit(Volume& other) override {
        raw.push_back("-" + other.object().name());
        if (contacts.exit(other)) once.push_back("-" + other.object().name());
    }
};

// Frames of 0.02 s: one physics step each.
struct ContactCounterTest : ::test::EngineTest {
    ContactCounterTest() { frameSeconds = 0.02; }
};

TEST_F(ContactCounterTest, AnObjectWithTwoVolumesHearsOneEnterAndOneExit) {
    Object& zone = engine.scene().createObject("zone");
    BoxVolume& area = zone.addComponent<BoxVolume>();
    area.setTrigger(true);
    area.setSize(Vec3(4));

    Object& truck = engine.scene().createObject("truck");
    truck.transform().setPosition(Vec3(20, 0, 0));
    CharacterMover& mover = truck.addComponent<CharacterMover>();
    BoxVolume& own = truck.addComponent<BoxVolume>();
    own.setTrigger(true);
    Counted& heard = truck.addComponent<Counted>();
    // One frame runs with the truck still 20 away, so the enters that follow come from the move
    // into the zone.
    frame();

    truck.transform().setPosition(Vec3(0));
    frame();
    EXPECT_EQ(heard.raw, (std::vector<std::string>{"+zone", "+zone"})); // one per own volume
    EXPECT_EQ(heard.once, std::vector<std::string>{"+zone"});
    EXPECT_EQ(heard.contacts.count(area), 2);

    mover.setEnabled(false); // reports an exit while the trigger still touches
    // The count for the zone drops from 2 to 1, so the raw exit arrives but the counter holds it
    // back.
    frame();
    EXPECT_EQ(heard.raw.back(), "-zone");
    EXPECT_EQ(heard.once.size(), 1u);
    mover.setEnabled(true);
    // The mover enters again and the count goes from 1 to 2; only a rise from 0 is let through.
    frame();
    EXPECT_EQ(heard.once.size(), 1u);

    truck.transform().setPosition(Vec3(20, 0, 0));
    frame();
    // Both volumes leave, and only the exit that brings the count to 0 is passed on.
    EXPECT_EQ(heard.once, (std::vector<std::string>{"+zone", "-zone"}));
    EXPECT_EQ(heard.contacts.count(area), 0);
}

TEST_F(ContactCounterTest, AVolumeThatIsGoneStopsCountingAndAStrangersExitPassesThrough) {
    Object& a = engine.scene().createObject("a");
    BoxVolume& first = a.addComponent<BoxVolume>();
    Object& b = engine.scene().createObject("b");
    BoxVolume& second = b.addComponent<BoxVolume>();

    ContactCounter contacts;
    EXPECT_TRUE(contacts.exit(first)); // never counted: let it through
    EXPECT_TRUE(contacts.enter(first));
    EXPECT_FALSE(contacts.enter(first));
    // The volume goes while two contacts are still counted and no exit is ever given to this
    // counter.
    engine.scene().destroy(a);
    frame();
    EXPECT_TRUE(contacts.enter(second)); // the handle of the gone volume was dropped, not reused
    EXPECT_EQ(contacts.count(second), 1);
}

} // namespace
} // namespace eng
