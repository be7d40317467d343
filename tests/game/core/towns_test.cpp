// The towns of content/: each keeps its own progress while the money and the truck's upgrades go
// along, a save from before there was a second town resumes in the first one as it was, the
// finished first town's card and the settings' town row travel, and the start-up screen
// resumes in the town the player was last in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/money_ledger.h"
#include "game/core/town_finish.h"
#include "game/core/towns.h"
#include "game/economy/construction.h"
#include "game/ui/finish_panel.h"
#include "game/ui/settings_panel.h"
#include "game/ui/town_travel.h"
#include "game/ui/tutorial_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

constexpr int kFirstTownScene = 1, kHarbourScene = 3;

struct Towns : test::PlayedTown {
    // What today's game keeps of a first town played well into its second district, by the
    // names it has always used.
    void todaysSave() {
        store.setInt(TutorialController::kStepKey, 8);
        store.setInt("playerMoneyAmount", 700);
        store.setInt("levelIndex", 1);
        store.setInt("ExchangeconstructionHaveItems", 50);
        store.setInt("ExpansionLot1constructionHaveItems", 850);
        store.setInt("Expansion1SitecameraMoved", 1);
        store.setInt("Expansion1Districtunlocked", 1);
        store.setInt("Expansion2Siteunlocked", 1);
        store.setInt("HouseLotB1constructionHaveItems", 100);
        store.setInt("Speed", 2);
        store.setInt("townFinished", 1);
    }
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in " << engine.activeSceneName();
        return *o;
    }
    // Built sites hide themselves: looked for among every object, shown or not.
    Construction& site(const char* name) {
        std::vector<eng::Transform*> todo(engine.scene().roots().begin(), engine.scene().roots().end());
        while (!todo.empty()) {
            eng::Transform* t = todo.back();
            todo.pop_back();
            if (Construction* c = t->object().getComponent<Construction>(); c && t->object().name() == name)
                return *c;
            for (eng::Transform* child : t->children())
                todo.push_back(child);
        }
        ADD_FAILURE() << "no site " << name << " in " << engine.activeSceneName();
        static Construction none;
        return none;
    }
    void travel(int number) {
        ASSERT_TRUE(travelTo(*townNumbered(number), engine));
        runner.stepFrames(2);
    }
    int level() { return GameController::instance->levelIndex; }
    int money() { return GameManager::instance->playerMoneyAmount; }
};

TEST_F(Towns, EachTownKeepsItsOwnSitesWhileTheMoneyAndUpgradesGoAlong) {
    todaysSave();
    loadTown();
    runner.stepFrames(2);
    auto firstTownAsSaved = [&] {
        EXPECT_EQ(currentTown().number, 1);
        EXPECT_EQ(level(), 1);
        EXPECT_TRUE(site("Expansion1Site").unlocked);
        EXPECT_EQ(site("HouseSiteB1").constructionHaveItems, 100);
        EXPECT_EQ(GameManager::instance->speedUpgradeIndex, 2);
    };
    firstTownAsSaved();
    EXPECT_EQ(money(), 700);

    travel(2);
    ASSERT_EQ(engine.activeSceneIndex(), kHarbourScene);
    EXPECT_EQ(store.getInt(kCurrentTownKey), 2);
    EXPECT_EQ(level(), 0) << "the harbour starts from its own beginning";
    EXPECT_FALSE(site("Expansion1Site").unlocked);
    EXPECT_EQ(site("Expansion1Site").constructionHaveItems, 0);
    EXPECT_FALSE(TownFinish::instance->finished);
    EXPECT_EQ(money(), 700) << "the money goes along";
    EXPECT_EQ(GameManager::instance->speedUpgradeIndex, 2) << "so do the truck's upgrades";
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 8) << "and the tutorial stays done";

    // Paying into the harbour's first expansion touches none of the first town's keys.
    site("Expansion1Site").AddMoneyToConstruction(300);
    EXPECT_EQ(store.getInt("harbour.ExpansionLot1constructionHaveItems"), 300);
    EXPECT_EQ(store.getInt("ExpansionLot1constructionHaveItems"), 850);
    EXPECT_EQ(money(), 400);
    const std::vector<LedgerEntry> entries = ledger::Read(store);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().reason, "site harbour.ExpansionLot1") << "the payment is the harbour's site's";

    travel(1);
    ASSERT_EQ(engine.activeSceneIndex(), kFirstTownScene);
    firstTownAsSaved();
    EXPECT_EQ(money(), 400);
    EXPECT_TRUE(TownFinish::instance->finished) << "the first town is still finished";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(Towns, TheFinishCardTravelsOnAndTheSettingsRowTravelsBack) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("ExchangeconstructionHaveItems", 50);
    loadTown();
    runner.stepFrames(2);
    auto row = [&]() -> TownTravel& { return *engine.scene().findAll<TownTravel>().front(); };
    tap(find("Gear"));
    EXPECT_EQ(row().townLabel->text, "Town: Scrap Town");
    EXPECT_FALSE(row().travelButton->object().activeSelf())
        << "the harbour opens with the first town's finish";
    EXPECT_FALSE(canTravelTo(*townNumbered(2), engine));
    tap(find("Resume"));

    TownFinish::instance->Finish();
    FinishPanel& card = *TownFinish::instance->panel;
    ASSERT_TRUE(runner.stepUntil([&] { return card.isOpen(); }, 60));
    runner.stepSeconds(0.5); // the card grows into place
    ASSERT_TRUE(card.nextButton->object().activeInHierarchy());
    EXPECT_EQ(card.nextLabel->text, "Next town");
    tap(card.nextButton->object());
    runner.stepFrame();
    ASSERT_EQ(engine.activeSceneIndex(), kHarbourScene);
    EXPECT_EQ(store.getInt(kCurrentTownKey), 2);

    // The harbour is the last town: its own card offers none after it.
    TownFinish::instance->panel->Show(TownStats{});
    EXPECT_FALSE(TownFinish::instance->panel->nextButton->object().activeSelf());
    TownFinish::instance->panel->Close();
    tap(find("Gear"));
    EXPECT_EQ(row().townLabel->text, "Town: Harbour");
    ASSERT_TRUE(row().travelButton->object().activeInHierarchy());
    EXPECT_EQ(row().travelLabel->text, "Travel");
    tap(row().travelButton->object());
    runner.stepFrame();
    ASSERT_EQ(engine.activeSceneIndex(), kFirstTownScene);
    EXPECT_EQ(store.getInt(kCurrentTownKey), 1);
    EXPECT_FALSE(engine.paused()) << "the settings' pause stays behind";
}

// The start-up screen opens the town the save names; a number that names no town starts the
// first one and says so.
TEST_F(Towns, TheStartUpScreenResumesInTheSavedTown) {
    struct Case {
        int saved; // 0: none saved
        int scene;
        bool complaint;
    };
    for (const Case c : {Case{0, kFirstTownScene, false}, Case{2, kHarbourScene, false},
                         Case{7, kFirstTownScene, true}, Case{-1, kFirstTownScene, true}}) {
        SCOPED_TRACE(c.saved);
        store.deleteAll();
        log.clear();
        store.setInt(TutorialController::kStepKey, 8);
        if (c.saved != 0) store.setInt(kCurrentTownKey, c.saved);
        ASSERT_FALSE(engine.loadSceneNow(0));
        ASSERT_TRUE(runner.stepUntil([&] { return engine.activeSceneIndex() != 0; }, 3));
        EXPECT_EQ(engine.activeSceneIndex(), c.scene);
        const std::vector<std::string> said = problems();
        const bool complained = std::any_of(said.begin(), said.end(), [](const std::string& s) {
            return s.find("names no town") != std::string::npos;
        });
        EXPECT_EQ(complained, c.complaint);
    }
}

} // namespace
} // namespace game
