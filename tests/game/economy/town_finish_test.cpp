// The end of a town: it comes when the last listed district is clean, once, with its counts
// saved and its own analytics event, and a restart after it never shows it again.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/graphics.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/town_finish.h"
#include "game/economy/construction.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/finish_panel.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

// Each test calls build() itself instead of relying on SetUp, because saved counts are read when
// the scene starts: a test of a restart has to fill the store first. Districts are then cleaned by
// setting their flags by hand.
struct FinishScene : ::testing::Test, GameFixture {
    FinishScene() : GameFixture(50) {}

    // A town of two littered districts, the finish and its panel.
    void build(int districts = 2) {
        scene().createObject("Analytics").addComponent<TaviEventsManager>();
        eng::Object& card = scene().createObject("FinishPanel");
        // The card starts hidden and the FinishPanel sits on a separate object, so hiding the card
        // does not deactivate the component that has to open it. The labels are the card's
        // children and show and hide with it.
        card.setActive(false);
        auto label = [&](const char* name) {
            return eng::Ref<eng::UiLabel>(
                &scene().createObject(name, &card.transform()).addComponent<eng::UiLabel>());
        };
        panel = &scene().createObject("Finish").addComponent<FinishPanel>();
        panel->panel = eng::Ref<eng::Object>(&card);
        panel->timeTxt = label("Time");
        panel->wrecksTxt = label("Wrecks");
        panel->moneyTxt = label("Money");
        finish = &scene().createObject("TownFinish").addComponent<TownFinish>();
        finish->panel = eng::Ref<FinishPanel>(panel);
        for (int i = 0; i < districts; ++i) {
            cleaners.push_back(
                &scene().createObject("District" + std::to_string(i)).addComponent<UbaniCleaner>());
            finish->districts.emplace_back(cleaners.back());
        }
        // Only its built flag is read: the site itself stays asleep.
        expansion = &scene().createObject("ExpansionSite").addComponent<Construction>();
        expansion->setEnabled(false);
        // Counted as built from the start, so that by default only the litter holds the finish
        // back.
        expansion->unlocked = true;
        finish->expansions.emplace_back(expansion);
        // Lets the components start and read the store; the restart tests check the loaded values
        // right after build().
        runner.stepFrames(2);
    }
    int finishedEvents() const {
        int n = 0;
        // The comparison adds 1 for each exact match, so a repeated finish would show up as 2.
        for (const std::string& e : designEvents())
            n += e == "TownFinished: 1";
        return n;
    }

    TownFinish* finish = nullptr;
    FinishPanel* panel = nullptr;
    Construction* expansion = nullptr;
    std::vector<UbaniCleaner*> cleaners;
};

TEST_F(FinishScene, TheLastCleanDistrictFinishesTheTownOnceWithItsCounts) {
    build();
    for (int i = 0; i < 3; ++i)
        TownFinish::notePressed();
    // 30 + 1200 = 1230; if the spending were counted too, the total would be 380.
    TownFinish::noteEarned(30);
    TownFinish::noteEarned(1200);
    TownFinish::noteEarned(-850); // spending is not earning
    cleaners[0]->cleaned = true;
    runner.stepFrames(10);
    EXPECT_FALSE(finish->finished) << "one district is still littered";
    EXPECT_FALSE(panel->isOpen());

    cleaners[1]->cleaned = true;
    // Set before the next frame runs, so no frame sees both districts clean and the expansion
    // built.
    expansion->unlocked = false; // a district without litter still to build
    runner.stepFrames(10);
    EXPECT_FALSE(finish->finished) << "an expansion is not built yet";
    expansion->unlocked = true;
    runner.stepFrames(3);
    EXPECT_TRUE(finish->finished);
    EXPECT_EQ(store.getInt(TownFinish::kFinishedKey, 0), 1);
    EXPECT_EQ(store.getInt(TownFinish::kWrecksKey, -1), 3);
    EXPECT_EQ(store.getInt(TownFinish::kEarnedKey, -1), 1230);
    EXPECT_GT(store.getFloat(TownFinish::kPlaySecondsKey, -1), 0);
    EXPECT_EQ(finishedEvents(), 1);
    EXPECT_TRUE(
        log.contains(eng::LogLevel::Info, "[GameAnalitycs] - TownFinished Event Called! Result: 1, 0 s"));

    // Without a camera tour the panel follows the fireworks.
    runner.stepSeconds(finish->fireworkRounds * finish->fireworkInterval + 1);
    ASSERT_TRUE(panel->isOpen());
    EXPECT_EQ(panel->wrecksTxt->text, "3");
    EXPECT_EQ(panel->moneyTxt->text, "1,230");
    // At least a second of fireworks has passed since the finish, so 0:00 also shows that the play
    // time stopped there.
    EXPECT_EQ(panel->timeTxt->text, "0:00");

    // The counts stop at the finish; the moment does not come again.
    TownFinish::notePressed();
    TownFinish::noteEarned(30);
    // Closed before the long wait, so a panel found open afterwards could only have been opened
    // again.
    panel->Close();
    runner.stepSeconds(20);
    EXPECT_EQ(store.getInt(TownFinish::kWrecksKey, -1), 3);
    EXPECT_EQ(store.getInt(TownFinish::kEarnedKey, -1), 1230);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(finishedEvents(), 1);
}

TEST_F(FinishScene, ARestartAfterTheFinishShowsNothingAgain) {
    store.setInt(TownFinish::kFinishedKey, 1);
    store.setInt(TownFinish::kWrecksKey, 231);
    store.setFloat(TownFinish::kPlaySecondsKey, 1369.5f);
    build();
    EXPECT_TRUE(finish->finished);
    EXPECT_EQ(finish->stats.wrecksPressed, 231);
    // With the expansion built, this meets every condition for a finish again; the saved flag
    // alone has to keep the panel and the event from coming back.
    for (UbaniCleaner* c : cleaners)
        c->cleaned = true;
    runner.stepSeconds(20);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(finishedEvents(), 0);
    EXPECT_FLOAT_EQ(store.getFloat(TownFinish::kPlaySecondsKey, -1), 1369.5f)
        << "the town's time stopped at its finish";
}

TEST_F(FinishScene, ATownPlayedOnKeepsItsCountsAcrossARestartAndDamagedOnesStartAtZero) {
    store.setInt(TownFinish::kWrecksKey, 12);
    // Only the damaged count is reset: the wrecks and the play time beside it load as saved.
    store.setInt(TownFinish::kEarnedKey, -40); // damaged: a count never goes below zero
    store.setFloat(TownFinish::kPlaySecondsKey, 95.0f);
    build();
    EXPECT_FALSE(finish->finished);
    EXPECT_EQ(finish->stats.wrecksPressed, 12);
    EXPECT_EQ(finish->stats.moneyEarned, 0);
    // One second past the save interval, so at least one periodic save has happened. The stored
    // time may trail the running one, hence a lower bound: the saved 95 s plus one interval.
    runner.stepSeconds(TownFinish::kSaveEvery + 1);
    EXPECT_GE(store.getFloat(TownFinish::kPlaySecondsKey, -1), 95.0f + TownFinish::kSaveEvery);
}

TEST_F(FinishScene, ATownWithoutDistrictsNeverFinishesAndSaysSo) {
    // With an empty list "all districts are clean" would hold trivially, and the expansion is
    // already built, so the town would finish at once if the empty list were not handled on its
    // own.
    build(0);
    runner.stepFrames(10);
    EXPECT_FALSE(finish->finished);
    EXPECT_TRUE(log.contains(eng::LogLevel::Error,
                             "TownFinish TownFinish lists no districts: the town never finishes"));
}

TEST(FinishPanelText, TimesAndCountsReadAtAGlance) {
    // Fractions of a second are dropped, not rounded: 59.9 gives 0:59, and 1369.5 is 22 minutes
    // and 49.5 seconds. Hours appear from 3600 on, and minutes are then padded to two digits: 3723
    // = 3600 + 2 * 60 + 3 gives 1:02:03. A negative time reads as zero.
    const std::pair<double, const char*> times[] = {{0, "0:00"},       {59.9, "0:59"},    {61, "1:01"},
                                                    {1369.5, "22:49"}, {3600, "1:00:00"}, {3723, "1:02:03"},
                                                    {-5, "0:00"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(FinishPanel::formatPlayTime(seconds), text) << seconds;
    // 999 and 1000 stand on either side of the first comma, and 1234567 needs two. Unlike a time,
    // a negative count keeps its value, with the sign ahead of the grouped digits.
    const std::pair<long long, const char*> counts[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {12600, "12,600"}, {1234567, "1,234,567"}, {-1200, "-1,200"}};
    for (const auto& [value, text] : counts)
        EXPECT_EQ(FinishPanel::formatCount(value), text) << value;
}

} // namespace
} // namespace game::test
