// The start-up screen: frame rate first, analytics started and told, then the game scene
// one real second later whatever the time scale.

#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/ui/graphics.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/core/devices.h"
#include "game/core/splash_screen_controller.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

// Remembers the frame rate the engine asks for when its start comes.
class FrameRateProbe : public eng::Cloneable<FrameRateProbe, eng::Behaviour> {
public:
    static inline int seenAtStart = 0;
    void start() override { seenAtStart = engine().time().targetFrameRate; }
};

TEST(SplashScreen, EntersTheGameSceneOneRealSecondLaterEvenWhenTimeStands) {
    test::GameFixture g;
    eng::Engine& engine = g.engine;
    eng::HeadlessRunner& runner = g.runner;
    const eng::RecordingAnalyticsSink& sink = g.sink;
    const eng::AnalyticsClient& analytics = g.analytics;

    engine.registerScene(0, "StartUp", [](eng::Scene& s) -> std::optional<std::string> {
        s.createObject("Probe").addComponent<FrameRateProbe>(); // first in scene order
        s.createObject("Analytics").addComponent<TaviEventsManager>();
        s.createObject("Splash").addComponent<SplashScreenController>().targetFrameRate = 30;
        return std::nullopt;
    });
    engine.registerScene(1, "Game", [](eng::Scene& s) -> std::optional<std::string> {
        s.createObject("Town");
        return std::nullopt;
    });

    engine.time().timeScale = 0;
    ASSERT_FALSE(engine.loadSceneNow(0));
    runner.stepFrame();
    const double started = runner.elapsed();
    EXPECT_EQ(FrameRateProbe::seenAtStart, 30);
    EXPECT_TRUE(analytics.initialised());
    EXPECT_EQ(sink.names(eng::AnalyticsSource::Game), std::vector<std::string>{"GameplayStarted"});
    EXPECT_EQ(sink.names(eng::AnalyticsSource::PublisherKit), std::vector<std::string>{"GameplayStarted"});

    ASSERT_TRUE(runner.stepUntil([&] { return engine.activeSceneIndex() == 1; }, 3.0));
    EXPECT_GE(runner.elapsed() - started, 1.0 - 1e-6);
    EXPECT_LE(runner.elapsed() - started, 1.0 + runner.frameSeconds() + 1e-6);
    EXPECT_EQ(engine.time().time, 0.0f); // no game time passed
    // The analytics manager came along; the start-up screen did not.
    EXPECT_TRUE(TaviEventsManager::instance);
    EXPECT_EQ(engine.scene().find("Splash"), nullptr);
}

// The browser wants a tap before sound may start: the prompt asks for it from the first
// frame, and the game comes on the tap (or Enter), never before the second is over; a tap
// made early is not asked again, and the prompt then says what it said before.
TEST(SplashScreen, WhereATapIsWantedPromptsAtOnceAndWaitsForIt) {
    for (bool tapEarly : {false, true}) {
        SCOPED_TRACE(tapEarly ? "tapped during the first second" : "tapped at the prompt");
        test::GameFixture g;
        eng::Engine& engine = g.engine;
        engine.service<Devices>().waitForTap = true;
        engine.registerScene(0, "StartUp", [](eng::Scene& s) -> std::optional<std::string> {
            auto& label = s.createObject("Loading").addComponent<eng::UiLabel>();
            label.text = "Loading...";
            s.createObject("Splash").addComponent<SplashScreenController>().tapPrompt =
                eng::Ref<eng::UiLabel>(&label);
            return std::nullopt;
        });
        engine.registerScene(1, "Game", [](eng::Scene& s) -> std::optional<std::string> {
            s.createObject("Town");
            return std::nullopt;
        });
        ASSERT_FALSE(engine.loadSceneNow(0));
        eng::InputState& input = engine.service<eng::InputService>().state();
        auto tap = [&] {
            input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, {500, 900}});
            input.apply(eng::PointerEvent{1, eng::PointerPhase::Up, {500, 900}});
        };
        g.runner.stepFrames(1);
        auto* splash = engine.scene().findAll<SplashScreenController>().front();
        EXPECT_TRUE(splash->waitingForTap());
        EXPECT_EQ(splash->tapPrompt->text, "Tap to play");
        g.runner.stepFrames(10);
        if (tapEarly) {
            tap();
            g.runner.stepFrames(1);
            EXPECT_FALSE(splash->waitingForTap());
            EXPECT_EQ(splash->tapPrompt->text, "Loading...");
            g.runner.stepSeconds(0.6);
            EXPECT_EQ(engine.activeSceneIndex(), 0) << "the game came before the second was over";
            ASSERT_TRUE(g.runner.stepUntil([&] { return engine.activeSceneIndex() == 1; }, 0.5));
            continue;
        }
        g.runner.stepSeconds(2);
        ASSERT_EQ(engine.activeSceneIndex(), 0);
        EXPECT_TRUE(splash->waitingForTap());
        EXPECT_EQ(splash->tapPrompt->text, "Tap to play");
        input.apply(eng::KeyEvent{eng::Key::Enter, true, false});
        ASSERT_TRUE(g.runner.stepUntil([&] { return engine.activeSceneIndex() == 1; }, 0.2));
    }
}

} // namespace
} // namespace game
