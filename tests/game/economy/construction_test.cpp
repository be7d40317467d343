/*
 * Pays for construction sites the way a player does: a test builds a site with makeSite, calls
 * AddMoneyToConstruction and steps frames until the delayed completion has run. Outcomes are read
 * in the component's fields, in the scene (label, active flags, truck position) and in the saved
 * values of the store. Store keys are made from object names, so the name passed to makeSite
 * decides which entries a test reads or pre-loads. Saved values to be restored have to be in the
 * store before the first frame, because the site restores itself when it starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/tween.h"
#include "game/economy/construction.h"
#include "tests/game/economy/economy_scene.h"

namespace game::test {
namespace {

struct ConstructionScene : EconomyScene {
    struct Site {
        eng::Object* place = nullptr; // the site's parent: its name keys the paid amount
        eng::Object* object = nullptr;
        Construction* site = nullptr;
        eng::Object* built = nullptr;
        eng::Object* district = nullptr;
        eng::Object* after = nullptr;
        eng::UiLabel* label = nullptr;
    };

    // The built object is a sibling of the site object, and the district and the truck's target
    // are roots of their own, so hiding the finished site does not hide them. For "Park" the paid
    // amount is saved as "ParkconstructionHaveItems", the tour flag as "ParkSitecameraMoved" and
    // the district as "ParkDistrictunlocked". `paid` presets the field only; nothing is saved for
    // it.
    Site makeSite(const std::string& name, int price, int paid = 0, bool expansion = false) {
        Site s;
        s.place = &make(name);
        s.object = &make(name + "Site", s.place);
        s.object->setTag("Construction");
        s.object->addComponent<eng::BoxVolume>().setTrigger(true);
        s.built = &make(name + "Built", s.place);
        s.built->setActive(false);
        s.district = &make(name + "District");
        s.district->setActive(false);
        // The truck is created at the origin, so x = 20 is enough to tell that it was moved here.
        s.after = &make(name + "After", nullptr, eng::Vec3(20, 0, 7));
        s.site = &s.object->addComponent<Construction>();
        s.site->constructionPrice = price;
        s.site->constructionHaveItems = paid;
        s.site->isExpandConstruction = expansion;
        s.site->builtObject = ref(*s.built);
        s.site->unhideObjectsListAfterBuilt = {ref(*s.district)};
        s.site->priceBox = ref(make("PriceBox", s.object));
        s.label = &make("Missing", s.object).addComponent<eng::UiLabel>();
        s.site->itemsNeedsTxt = ref(*s.label);
        s.site->itemReceivePoint = ref(make("Receive", s.object, eng::Vec3(0, 2, 0)));
        s.site->playerPosAfterBuilding = ref(*s.after);
        s.site->particlePos = ref(make("Particles", s.object));
        eng::Object& unlocker = make(name + "Unlocker");
        unlocker.addComponent<eng::VirtualCamera>();
        s.site->unlockerCM = ref(unlocker);
        return s;
    }

    // Decorative money in flight: clones that can never be collected.
    int decorations() {
        int n = 0;
        // Only roots are searched, so money parented under something else is not counted. The
        // scene keeps the clones of earlier payments, which is why callers compare the count
        // before and after.
        for (const eng::Transform* root : engine.scene().roots())
            if (const MoneyItem* item = root->object().getComponent<MoneyItem>(); item && item->pickedUp) ++n;
        return n;
    }
};

TEST_F(ConstructionScene, PaymentsAreClampedToThePriceAndTheBalance) {
    struct Case {
        int price, paid, step, balance;
        int taken;
        const char* label; // null: a complete site is not touched at all
        int decorations;
    };
    // The amount taken is the smallest of the step, the rest of the price and the balance: in the
    // first case 25, 100 - 90 = 10 and 200 give 10. The flying items number the amount taken, up
    // to 5.
    const Case cases[] = {
        {100, 90, 25, 200, 10, "0", 5},    // the last 10 of the price
        {100, 0, 25, 7, 7, "93", 5},       // all the player has; never more than 5 flying items
        {100, 0, 3, 50, 3, "97", 3},       // a small step flies one item per unit
        {100, 40, 25, 0, 0, "60", 0},      // no money: the step still saves and shows
        {100, 100, 25, 50, 0, nullptr, 0}, // already paid: nothing taken
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // A new name per case gives each site its own saved amount. No frame runs before the
        // payment, so the preset `paid` is what the site works with.
        Site s = makeSite("Site" + std::to_string(i++), c.price, c.paid);
        gm->playerMoneyAmount = c.balance;
        const int before = decorations();
        // Earlier cases have already saved a balance, so the complete site is checked against the
        // value found here rather than against a missing key.
        const int savedBalance = store.getInt("playerMoneyAmount", -1);

        s.site->AddMoneyToConstruction(c.step);

        EXPECT_EQ(gm->playerMoneyAmount, c.balance - c.taken);
        EXPECT_EQ(store.getInt("playerMoneyAmount", -1), c.label ? c.balance - c.taken : savedBalance);
        EXPECT_EQ(s.site->constructionHaveItems, c.paid + c.taken);
        EXPECT_EQ(s.label->text, c.label ? c.label : "");
        EXPECT_EQ(decorations() - before, c.decorations);
        if (c.label) {
            EXPECT_EQ(store.getInt(s.place->name() + "constructionHaveItems", -1), c.paid + c.taken);
        }
    }
}

TEST_F(ConstructionScene, PaidSiteIsBuiltAfterTheCheckDelayAndMovesTheTruck) {
    Site s = makeSite("Park", 100, 90);
    gm->playerMoneyAmount = 200;
    frames(1); // the site's start: nothing saved, nothing to restore
    // Of the 25 offered only the missing 10 are taken, which leaves 200 - 10 = 190.
    s.site->AddMoneyToConstruction(25);
    EXPECT_EQ(store.getInt("ParkconstructionHaveItems", -1), 100);
    EXPECT_EQ(gm->playerMoneyAmount, 190);

    // A payment while the completion check is pending takes nothing.
    s.site->AddMoneyToConstruction(25);
    EXPECT_EQ(gm->playerMoneyAmount, 190);

    seconds(0.26); // 0.6 × the 0.5 s transfer time has not yet passed
    EXPECT_TRUE(s.object->activeSelf());
    EXPECT_FALSE(s.built->activeSelf());
    // Three more frames bring the total to 0.32 s, just past the 0.3 s delay.
    seconds(0.06);
    EXPECT_FALSE(s.object->activeSelf());
    EXPECT_TRUE(s.built->activeSelf());
    EXPECT_TRUE(s.district->activeSelf());
    EXPECT_TRUE(s.site->unlocked);
    EXPECT_EQ(store.getInt("ParkDistrictunlocked", 0), 1);
    EXPECT_FALSE(store.hasKey("levelIndex")); // not an expansion
    EXPECT_FALSE(director->camTransitionInProgress);

    EXPECT_NEAR(truckObject->transform().position().x, 20, 1e-5f);
    // The mover is off right after the truck has been placed and is back within 0.52 s, so a test
    // that wants to drive on has to wait that long.
    EXPECT_FALSE(mover->enabled());
    seconds(0.52);
    EXPECT_TRUE(mover->enabled());
}

TEST_F(ConstructionScene, ExpansionRaisesTheLevelAndToursTheNewPlaceOnce) {
    Site s = makeSite("Harbour", 50, 0, true);
    frames(1);
    // SetUp leaves a balance of 100, so a single step of 50 pays the whole price.
    s.site->AddMoneyToConstruction(50);
    seconds(0.32);
    EXPECT_EQ(gc->levelIndex, 1);
    EXPECT_EQ(store.getInt("levelIndex", -1), 1);
    // This key starts with the site object's own name, "HarbourSite", while the paid amount uses
    // the parent's name. The restart test sets the same kind of flag to keep the tour from running
    // again.
    EXPECT_EQ(store.getInt("HarbourSitecameraMoved", 0), 1);
    EXPECT_TRUE(director->camTransitionInProgress);
}

TEST_F(ConstructionScene, RestartRestoresHalfPaidAndRebuildsPaidSitesWithoutTheTour) {
    store.setInt("HalfconstructionHaveItems", 40);
    // A paid expansion whose tour was shown; and one saved above its (since lowered) price.
    store.setInt("ParkconstructionHaveItems", 100);
    store.setInt("ParkSitecameraMoved", 1);
    store.setInt("ParkDistrictunlocked", 1);
    store.setInt("OldconstructionHaveItems", 120);
    Site half = makeSite("Half", 100);
    Site park = makeSite("Park", 100, 0, true);
    Site old = makeSite("Old", 100);
    // All three sites share the target (20, 0, 7), so the position check below holds whichever
    // paid site moves the truck.
    truckObject->transform().setPosition(eng::Vec3(-5, 0, 0));
    frames(1);

    EXPECT_EQ(half.label->text, "60");
    EXPECT_TRUE(half.object->activeSelf());
    EXPECT_FALSE(half.built->activeSelf());
    // The payment adds to the restored amount: 40 + 25 = 65.
    half.site->AddMoneyToConstruction(25);
    EXPECT_EQ(store.getInt("HalfconstructionHaveItems", -1), 65);

    for (const Site* s : {&park, &old}) {
        SCOPED_TRACE(s->place->name());
        EXPECT_FALSE(s->object->activeSelf());
        EXPECT_TRUE(s->built->activeSelf());
        EXPECT_TRUE(s->district->activeSelf());
        EXPECT_TRUE(s->site->unlocked);
    }
    EXPECT_NEAR(truckObject->transform().position().x, 20, 1e-5f); // next to a completed site
    // Rebuilding a paid expansion must not count as a new one, or each restart would raise the
    // level.
    EXPECT_EQ(gc->levelIndex, 0);
    EXPECT_FALSE(store.hasKey("levelIndex"));
    EXPECT_FALSE(director->camTransitionInProgress);
}

TEST_F(ConstructionScene, PriceSignGrowsWhileAPayerStands) {
    Site s = makeSite("Park", 100);
    s.site->ScaleUpPriceBox();
    seconds(0.3);
    EXPECT_NEAR(s.site->priceBox->transform().localScale().x, 1.2f, 1e-5f);
    s.site->ScaleDownPriceBox();
    seconds(0.1);
    s.site->ScaleUpPriceBox(); // kills the shrink half way
    // No frame passes between the growth and this shrink, so the later call has to win and the
    // sign must settle at 1.0, not at 1.2 or in between.
    s.site->ScaleDownPriceBox();
    seconds(0.3);
    EXPECT_NEAR(s.site->priceBox->transform().localScale().x, 1.0f, 1e-5f);
}

} // namespace
} // namespace game::test
