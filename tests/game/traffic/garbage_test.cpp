/*
 * Drives garbage piles, the places that hold them and the district cleaner through a simulated
 * town, advancing it with frames() and seconds() and then reading the scene back. A place counts
 * as empty by its child objects, so tests hang piles under a place and destroy them to set off the
 * clean-up. Once an opened district has no pile left, the cleaner moves the camera, plays its
 * particles, lowers the ground under the place, marks itself cleaned and points the truck's arrow
 * at the next district. The last tests cover sweeping by truck and vacuum, and the hiding of a
 * picked-up pile that shrinks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/fx/particle_effect.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/ui/graphics.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ubani_cleaner.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

// The economy's small town with a pile template of three looks, garbage places on their
// own grounds, and a district cleaner with its camera target, particles and next district.
struct GarbageScene : EconomyScene {
    eng::Object* pileTemplate = nullptr;
    Indicator* ubaniArrow = nullptr;

    // The base scene has to be set up first, because the arrow is parented to its truckObject and
    // handed to its truck.
    void SetUp() override {
        EconomyScene::SetUp();
        pileTemplate = &makePileTemplate(true);

        eng::Object& arrowHost = make("UbaniArrow", truckObject);
        ubaniArrow = &arrowHost.addComponent<Indicator>();
        ubaniArrow->indicatorObj = ref(make("Arrow", &arrowHost));
        truck->nextUbaniIndicator = ref(*ubaniArrow);
    }

    // A pile of three looks; a solid one can be pushed and swept.
    eng::Object& makePileTemplate(bool solid) {
        eng::Object& t = scene().createTemplate("Pile");
        Garbage& pile = t.addComponent<Garbage>();
        // The looks are children of the template, so a clone carries all three, hidden. Their
        // amounts 10, 11 and 12 differ, which ties the pile's amount to one particular look.
        for (int i = 0; i < 3; ++i) {
            eng::Object& look = scene().createObject("Look" + std::to_string(i), &t.transform());
            look.setActive(false);
            GarbageItem& item = look.addComponent<GarbageItem>();
            item.garbageAmount = 10 + i;
            pile.garbageItems.push_back(ref(item));
        }
        if (solid) {
            t.addComponent<eng::RigidBody>().useGravity = false;
            t.addComponent<eng::BoxVolume>();
        }
        return t;
    }

    // A garbage place on its own ground, which is what sinks.
    eng::Object& place(const std::string& name, eng::Vec3 at = kAway) {
        // The position goes to the ground and the place hangs under it as a child, so tests read
        // the sinking from the place's parent.
        eng::Object& ground = make(name + "Ground", nullptr, at);
        return make(name, &ground);
    }
    eng::Object& pileIn(eng::Object& where) { return scene().instantiate(*pileTemplate, &where.transform()); }

    UbaniCleaner& cleaner(eng::Object* a, eng::Object* b = nullptr) {
        eng::Object& o = make("District");
        UbaniCleaner& c = o.addComponent<UbaniCleaner>();
        c.garbagePlace = eng::Ref<eng::Object>(a);
        c.garbagePlace1 = eng::Ref<eng::Object>(b);
        // Both flags follow from b, so exactly one of them is set here; a test that wants a
        // mismatch has to change them afterwards.
        c.oneGarbagePlace = b == nullptr;
        c.twoGarbagePlace = b != nullptr;
        c.garbagePlaceGoDownTime = 0.5f;
        eng::Object& view = make("CleanerView", &o, eng::Vec3(30, 5, 0));
        view.addComponent<eng::VirtualCamera>();
        c.cleanerCM = ref(view);
        c.cleanParticle = ref(make("CleanFx", &o).addComponent<eng::ParticleEffect>());
        // With no automatic start, isPlaying() shows that the cleaner itself started the effect.
        // Keeping the finished effect alive lets a test still query it after it has stopped.
        c.cleanParticle->playOnAwake = false;
        c.cleanParticle->destroyWhenFinished = false;
        c.nextUbani = ref(make("NextDistrict", nullptr, eng::Vec3(50, 0, 0)));
        return c;
    }
};

TEST_F(GarbageScene, APlaceMakesSixtyToSeventyNinePilesEachWearingOneLook) {
    // Bodiless piles: hundreds of bodies in one spot would only measure the physics.
    eng::Object& light = makePileTemplate(false);
    std::vector<GarbagePlace*> places;
    for (int i = 0; i < 12; ++i) {
        eng::Object& p = place("Place" + std::to_string(i), eng::Vec3(0, 0, -60.0f - 10.0f * i));
        places.push_back(&p.addComponent<GarbagePlace>());
        places.back()->garbagePrefab = ref(light);
    }
    // With one such wait per pile, even the largest count fits: 79 piles at 0.06 s each take 4.74
    // s.
    seconds(6); // a 0.05 s wait lasts three frames of 0.02 s
    for (GarbagePlace* p : places) {
        EXPECT_GE(p->randomNumber, 60);
        EXPECT_LE(p->randomNumber, 79);
        EXPECT_EQ(p->transform().childCount(), p->randomNumber);
    }
    // Exactly one active look is required, and its amount must be the pile's own; counting in
    // shown also catches a pile that shows none, where the loop's check would not run.
    const Garbage& pile = *places[0]->transform().child(0).object().getComponent<Garbage>();
    int shown = 0;
    for (const eng::Ref<GarbageItem>& look : pile.garbageItems)
        if (look->object().activeSelf()) {
            ++shown;
            EXPECT_EQ(pile.garbageAmount, look->garbageAmount);
        }
    EXPECT_EQ(shown, 1);
}

// Looks kept as templates of their own: a pile clones only the one it picks, and the look's
// volume is what the truck sweeps.
TEST_F(GarbageScene, APileOfTemplateLooksCarriesOnlyTheLookItWearsAndIsSweptByIt) {
    eng::Object& t = scene().createTemplate("LightPile");
    Garbage& shape = t.addComponent<Garbage>();
    for (int i = 0; i < 4; ++i) {
        eng::Object& look = scene().createTemplate("Look" + std::to_string(i));
        // Position and amount both encode the index: look 2 sits at x = 2 and is worth 22, so a
        // clone can be traced back to its template below.
        look.transform().setLocalPosition(eng::Vec3(i, 0, 0));
        look.addComponent<GarbageItem>().garbageAmount = 20 + i;
        look.addComponent<eng::SphereVolume>().setTrigger(true);
        shape.garbageItems.push_back(ref(*look.getComponent<GarbageItem>()));
    }
    eng::Object& p = place("Place", eng::Vec3(0, 0, -60));
    p.addComponent<GarbagePlace>().garbagePrefab = ref(t);
    seconds(6);
    ASSERT_GE(p.transform().childCount(), 60);
    std::vector<int> picked(4, 0);
    for (const eng::Transform* pileT : p.transform().children()) {
        const Garbage& pile = *pileT->object().getComponent<Garbage>();
        ASSERT_EQ(pileT->childCount(), 1) << "one look, the one it wears";
        const eng::Object& look = pileT->child(0).object();
        const GarbageItem* item = look.getComponent<GarbageItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(look.activeSelf());
        EXPECT_EQ(item->garbageScript.get(), &pile);
        EXPECT_EQ(pile.garbageAmount, item->garbageAmount);
        const int index = item->garbageAmount - 20;
        // The item worn must be the clone under this pile, not the template that garbageItems
        // lists.
        EXPECT_EQ(pile.worn(index), item);
        EXPECT_NEAR(look.transform().localPosition().x, index, 1e-5f) << "at the look's own spot";
        ++picked[index];
    }
    // The pick is random, but if it is even, a given look is missed by all sixty piles with a
    // chance of 0.75 to the power 60, about 3 in 100 million.
    for (int n : picked)
        EXPECT_GT(n, 0) << "every look turns up among sixty piles";
    for (const eng::Ref<GarbageItem>& look : shape.garbageItems)
        EXPECT_TRUE(look->object().isTemplate());

    // The truck drives up to a pile that has no volume but its look's.
    eng::Object& first = p.transform().child(0).object();
    // The Ref turns false once its object is destroyed, while the plain reference would dangle, so
    // only the Ref may be used after the wait.
    const eng::Ref<eng::Object> swept(&first);
    // The truck goes to the look's position, not the pile's: the look can sit up to 3 units to the
    // side, and it alone has a volume.
    truckObject->transform().setPosition(first.transform().child(0).position());
    seconds(0.6);
    EXPECT_FALSE(swept);
}

// The place holds no pile and ubanOpened is never set, so the closed district is the one thing
// holding the cleaner back. Six seconds is longer than the roughly four a clean-up takes.
TEST_F(GarbageScene, AClosedDistrictIsNeverCleanedEvenWhenEmpty) {
    UbaniCleaner& c = cleaner(&place("Place"));
    seconds(6);
    EXPECT_FALSE(c.cleaned);
    EXPECT_FALSE(ubaniArrow->target);
}

TEST_F(GarbageScene, TwoPlacesWaitForEachOtherThenSinkTogether) {
    eng::Object& a = place("A");
    eng::Object& b = place("B", eng::Vec3(10, 0, -60));
    // Place A is empty from the start and only B holds a pile, so the three idle seconds show that
    // one empty place is not enough.
    eng::Object& last = pileIn(b);
    UbaniCleaner& c = cleaner(&a, &b);
    c.ubanOpened = true;
    seconds(3);
    EXPECT_FALSE(c.cleaned);
    EXPECT_FALSE(director->camTransitionInProgress); // no view of it yet

    scene().destroy(last);
    seconds(0.2);
    EXPECT_TRUE(director->camTransitionInProgress);
    EXPECT_TRUE(
        eng::approxEqual(director->unlockerCam->transform().position(), c.cleanerCM->transform().position()));
    // Counted from the removal of the last pile, the checks fall at 0.2 s for the camera, 2.2 s
    // for the particles, 2.6 s for both grounds at their final depth and 4.2 s for the finished
    // clean-up. A change to any of the cleaner's waits shifts these windows.
    seconds(2);
    EXPECT_TRUE(c.cleanParticle->isPlaying());
    seconds(0.4);
    EXPECT_NEAR(a.transform().parent()->position().y, -3, 1e-4f);
    EXPECT_NEAR(b.transform().parent()->position().y, -3, 1e-4f);
    EXPECT_NEAR(b.transform().parent()->position().x, 10, 1e-4f);
    seconds(1.6);
    EXPECT_TRUE(c.cleaned);
    EXPECT_FALSE(c.cleanParticle->isPlaying());
    EXPECT_EQ(ubaniArrow->target, c.nextUbani);
}

// The litter returns at every start; the quickest sweep is kept, and only a sweep that beats
// it says so over the truck. The first one sets the time to beat, a slower one changes nothing.
TEST_F(GarbageScene, ASweepThatBeatsTheDistrictsBestTimeSaysSo) {
    eng::Object& popupTemplate = scene().createTemplate("Popup");
    make("Text", &popupTemplate).addComponent<eng::UiLabel>();
    truck->randTextPopUpPrefab = ref(popupTemplate);
    truck->randTextPopUpPoint = ref(make("PopUpPoint", truckObject));
    // The saved time is keyed by the cleaner's object name, and cleaner() names every one
    // District, so the new cleaner of each session finds the record of the one before.
    const std::string key = std::string("District") + UbaniCleaner::kBestSuffix;
    // Searching backwards from position 0 can match only at the start of the text, so this counts
    // labels with that prefix. The count runs over the whole scene and is not reset between
    // sessions.
    auto popups = [&] {
        int n = 0;
        for (eng::UiLabel* label : scene().findAll<eng::UiLabel>())
            n += label->text.rfind("Best time! ", 0) == 0;
        return n;
    };
    struct Sweep {
        double after; // seconds of litter before the last pile goes
        float best;   // the best time saved afterwards, about
        int popups;   // "Best time!" shown so far
    };
    int session = 0;
    // A sweep takes its litter's seconds and the four of the clean-up itself.
    for (const Sweep sweep : {Sweep{20, 24.2f, 0}, Sweep{30, 24.2f, 0}, Sweep{8, 12.2f, 1}}) {
        SCOPED_TRACE(session);
        eng::Object& a = place("A" + std::to_string(session));
        eng::Object& pile = pileIn(a);
        UbaniCleaner& c = cleaner(&a);
        c.ubanOpened = true;
        seconds(sweep.after);
        scene().destroy(pile);
        seconds(5);
        ASSERT_TRUE(c.cleaned);
        // Removing the pile after 20 s gives a record of about 24.2 s. The second sweep, at about
        // 34 s, leaves it alone, and the third, at about 12.2 s, replaces it.
        EXPECT_NEAR(store.getFloat(key), sweep.best, 0.5f);
        EXPECT_NEAR(c.bestSweepSeconds(), sweep.best, 0.5f);
        EXPECT_EQ(popups(), sweep.popups);
        // The old cleaner has to go before the next session, or two of the same name would share
        // one saved time.
        scene().destroy(c.object());
        ++session;
    }
}

// Emptiness depends on whether piles exist, not on whether they are active, so hiding one must not
// start the clean-up; destroying it does.
TEST_F(GarbageScene, AHiddenPileStillKeepsItsPlaceFromBeingEmpty) {
    eng::Object& p = place("Place");
    eng::Object& pile = pileIn(p);
    pile.setActive(false);
    UbaniCleaner& c = cleaner(&p);
    c.ubanOpened = true;
    seconds(6);
    EXPECT_FALSE(c.cleaned);
    scene().destroy(pile);
    seconds(4.2);
    EXPECT_TRUE(c.cleaned);
}

TEST_F(GarbageScene, ACountNamingAMissingPlaceIsReportedOnceAndCleansWithoutIt) {
    eng::Object& a = place("A");
    UbaniCleaner& c = cleaner(&a);
    // The flags are changed before the first frame runs, so the cleaner starts out with a count of
    // two and a single place.
    c.oneGarbagePlace = false;
    c.twoGarbagePlace = true; // but garbagePlace1 is not set
    c.ubanOpened = true;
    seconds(5);
    EXPECT_TRUE(c.cleaned);
    EXPECT_NEAR(a.transform().parent()->position().y, -3, 1e-4f);
    EXPECT_EQ(
        log.count(eng::LogLevel::Error, "UbaniCleaner District has no garbagePlace1; cleaning without it"),
        1);
}

TEST_F(GarbageScene, TheTruckSweepsNearPilesAwaySoTheirPlaceEmpties) {
    eng::Object& near = place("Near", eng::Vec3(1.5f, 0, 0));
    eng::Object& far = place("Far", eng::Vec3(8, 0, 0));
    eng::Object& pile = pileIn(near);
    pileIn(far);
    eng::Object& popup = scene().createTemplate("GarbagePopup");
    scene().createObject("Label", &popup.transform()).addComponent<eng::UiLabel>();
    player->randTextGarbagePopUpPrefab = ref(popup);
    player->randTextGarbagePopUpPoint = ref(make("GarbagePopupPoint"));
    const eng::Ref<eng::Object> swept(&pile);

    // Two frames are enough for the pile to be caught but not yet destroyed, so its half-swept
    // state can be inspected: its body is gone and it still hangs under its own place.
    frames(2);
    ASSERT_TRUE(swept);
    const Garbage& g = *pile.getComponent<Garbage>();
    EXPECT_TRUE(g.pickedUp || !pile.activeSelf());
    EXPECT_EQ(pile.getComponent<eng::RigidBody>(), nullptr);
    EXPECT_EQ(pile.transform().parent(), &near.transform()); // never onto the wreck stack
    EXPECT_EQ(stack->transform().childCount(), 0);
    int popups = 0;
    // Popups are looked for among the scene's roots, by a label in their first child that reads
    // +1.
    for (const eng::Transform* root : scene().roots())
        if (root->childCount() > 0)
            if (const auto* label = root->child(0).object().getComponent<eng::UiLabel>();
                label && label->text == "+1")
                ++popups;
    EXPECT_EQ(popups, 1);

    seconds(0.6);
    EXPECT_FALSE(swept);
    EXPECT_EQ(near.transform().childCount(), 0);
    EXPECT_EQ(far.transform().childCount(), 1);
}

TEST_F(GarbageScene, OnFootTheVacuumSweepsAndTheParkedTruckDoesNot) {
    frames(1);
    truck->controllingByPlayer = false;
    player->vacuum = ref(make("Vacuum", &player->object(), eng::Vec3(0, 0, 1)));
    // This pile is 1 unit along x, nearer than the 1.5 at which the truck sweeps one in the test
    // above, so its survival is down to the truck not being driven.
    eng::Object& byTruck = place("ByTruck", eng::Vec3(1, 0, 0));
    eng::Object& byVacuum = place("ByVacuum", eng::Vec3(5, 0, 7));
    pileIn(byTruck);
    pileIn(byVacuum);
    seconds(1);
    EXPECT_EQ(byTruck.transform().childCount(), 1);
    EXPECT_EQ(byVacuum.transform().childCount(), 0);
}

TEST_F(GarbageScene, APickedUpPileHidesOnceSmallerThanTheLimit) {
    eng::Object& p = place("Place");
    eng::Object& pile = pileIn(p);
    Garbage& g = *pile.getComponent<Garbage>();
    frames(1);
    // Called directly, GoToPlayer() moves the pile onto the stack, unlike the truck's sweep, which
    // leaves it under its place.
    g.GoToPlayer();
    EXPECT_EQ(pile.transform().parent(), &stack->transform());
    // The limit lies between the two scales tried, 0.56 and 0.54. Crossing it hides the pile and
    // also clears pickedUp.
    pile.transform().setLocalScale(eng::Vec3(0.56f));
    frames(1);
    EXPECT_TRUE(pile.activeSelf());
    pile.transform().setLocalScale(eng::Vec3(0.54f));
    frames(1);
    EXPECT_FALSE(pile.activeSelf());
    EXPECT_FALSE(g.pickedUp);
}

} // namespace
} // namespace game::test
