// Milestone reports: event names and log lines, one manager per run, and play time that
// keeps counting across scene loads.

#include <gtest/gtest.h>

#include "game/analytics/tavi_events_manager.h"
#include "game/core/game_controller.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using eng::AnalyticsSource;
using eng::LogLevel;
using Names = std::vector<std::string>;

class Analytics : public ::testing::Test, public test::GameFixture {
protected:
    // Calling this twice in one scene gives the duplicate manager that a later test needs. The
    // reference it returns for a duplicate stops being valid once that object removes itself in
    // the next frame.
    TaviEventsManager& addManager(const char* name = "Analytics") {
        return engine.scene().createObject(name).addComponent<TaviEventsManager>();
    }
};

TEST_F(Analytics, EachReportSendsItsEventsAndLogLines) {
    TaviEventsManager& events = addManager();
    ASSERT_TRUE(analytics.initialised());

    events.CallGameplayStarted();
    events.CallTutorialStepStarted(3);
    events.CallTutorialStepCompleted(3);
    events.CustomEvent("Coins", 5);
    events.CustomEvent("Ratio", 0.5f);
    events.CustomEvent("Nothing");

    // The tutorial reports put a colon and a space before the number, while CustomEvent joins name
    // and value directly: "Coins" and 5 give "Coins5", 0.5f gives "Ratio0.5", and no value leaves
    // the bare name.
    EXPECT_EQ(sink.names(AnalyticsSource::Game),
              (Names{"GameplayStarted", "TutorialStepStarted: 3", "TutorialStepCompleted: 3", "Coins5",
                     "Ratio0.5", "Nothing"}));
    // The kit gets bare names, without the step number, and none of the three custom events.
    EXPECT_EQ(sink.names(AnalyticsSource::PublisherKit),
              (Names{"GameplayStarted", "TutorialStepStarted", "TutorialStepCompleted"}));
    // The kit hears the step number when a step starts, and only then.
    for (const auto& e : sink.events()) {
        if (e.source != AnalyticsSource::PublisherKit) continue;
        EXPECT_EQ(e.step, e.name == "TutorialStepStarted" ? std::optional<int>(3) : std::nullopt) << e.name;
    }

    // The whole list is compared in order, so an extra Info line from anywhere in the scene would
    // also fail the test.
    std::vector<std::string> lines;
    for (const auto& e : log.entries())
        if (e.level == LogLevel::Info) lines.push_back(e.message);
    // The texts must match to the character, including the space that stays after "Result:" when
    // an event has no value.
    EXPECT_EQ(lines, (Names{
                         "[TaviAnalitycs] - GameplayStarted Event Called!",
                         "[GameAnalitycs] - GameplayStarted Event Called!",
                         "[TaviAnalitycs] - TutorialStepStarted Event Called! Result: 3",
                         "[GameAnalitycs] - TutorialStepStarted Event Called! Result: 3",
                         "[TaviAnalitycs] - TutorialStepCompleted Event Called!",
                         "[GameAnalitycs] - TutorialStepCompleted Event Called!",
                         "[GameAnalitycs] - Coins Event Called! Result: 5",
                         "[GameAnalitycs] - Ratio Event Called! Result: 0.5",
                         "[GameAnalitycs] - Nothing Event Called! Result: ",
                     }));
}

TEST_F(Analytics, ALevelReachedReportCarriesTheCurrentLevelIndex) {
    TaviEventsManager& events = addManager();
    // The index is set before the report is called, and 2 comes out as "LevelReached: 2" with no
    // offset added.
    engine.scene().createObject("GameController").addComponent<GameController>().levelIndex = 2;

    events.CallProgressionEvent();
    EXPECT_EQ(sink.names(AnalyticsSource::Game), Names{"LevelReached: 2"});
    EXPECT_TRUE(sink.names(AnalyticsSource::PublisherKit).empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "[GameAnalitycs] - LevelReached Event Called! Result: 2"));
}

TEST_F(Analytics, ASecondManagerRemovesItsOwnObject) {
    TaviEventsManager& first = addManager("First");
    TaviEventsManager& second = addManager("Second");
    // The Ref is taken before the frame is stepped, because it turns false when the object goes,
    // whereas the plain reference could no longer be used.
    eng::Ref<eng::Object> secondObject(&second.object());
    // Adding the second manager must not replace the first as the instance, not even for the
    // moment before the duplicate is gone.
    EXPECT_EQ(TaviEventsManager::instance.get(), &first);

    runner.stepFrame();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(TaviEventsManager::instance.get(), &first);
    EXPECT_TRUE(first.object().keepOnLoad());
}

TEST_F(Analytics, PlayTimeCountsOnAcrossASecondLoadOfTheGameScene) {
    // The game scene brings its own manager and asks for play time at start, as the game does.
    class AsksForPlayTime : public eng::Cloneable<AsksForPlayTime, eng::Behaviour> {
    public:
        void start() override {
            if (TaviEventsManager::instance) TaviEventsManager::instance->StartPlayTimeForAnalytics();
        }
    };
    // Returning nullopt reports that the scene was built without an error, which is also why the
    // load below is expected to return an empty result.
    engine.registerScene(1, "Game", [](eng::Scene& s) -> std::optional<std::string> {
        s.createObject("Analytics").addComponent<TaviEventsManager>();
        s.createObject("Flow").addComponent<AsksForPlayTime>();
        return std::nullopt;
    });
    ASSERT_FALSE(engine.loadSceneNow(1));
    engine.time().timeScale = 0; // play time is real time

    // 90 s passes one full minute, so one report is due and 30 s are carried over.
    runner.stepSeconds(90);
    EXPECT_EQ(sink.names(AnalyticsSource::Game), Names{"PlayTimeReached: 1"});
    engine.loadScene(1);
    // 90 + 95 = 185 s in total, which passes the marks at 120 s and 180 s. Had the count restarted
    // with the scene, 95 s would have reported minute 1 again.
    runner.stepSeconds(95);
    // The reloaded scene builds a manager of its own beside the one that was kept, and that
    // newcomer must have removed itself by now.
    EXPECT_EQ(engine.scene().findAll<TaviEventsManager>().size(), 1u);
    EXPECT_EQ(sink.names(AnalyticsSource::Game),
              (Names{"PlayTimeReached: 1", "PlayTimeReached: 2", "PlayTimeReached: 3"}));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[GameAnalitycs] - PlayTimeReached Event Called! Result: 3"));
}

} // namespace
} // namespace game
