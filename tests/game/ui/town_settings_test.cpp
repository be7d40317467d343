// The settings, the pause and the HUD's finish in the real town: switches that outlive a restart,
// a game that stands still behind the open panel, a HUD that keeps clear of a phone's notch, the
// tutorial's line, and a building that fades when it hides the truck.
//
// With SCRAP_SHOTS_DIR set the tests leave pictures of those moments there.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/device/scene/audio_source.h"
#include "engine/render/scene/render_components.h"
#include "engine/render/scene/render_service.h"
#include "engine/render/scene/see_through.h"
#include "engine/scene/display.h"
#include "engine/scene/motion.h"
#include "engine/ui/canvas.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/ui/guide.h"
#include "game/ui/settings_panel.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

struct FlushCounter : eng::MemoryStore {
    int flushes = 0;
    bool flush() override {
        ++flushes;
        return true;
    }
};

class TownSettings : public test::PlayedTown {
protected:
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in the town";
        return *o;
    }
    SettingsPanel& settings() { return *find("Settings").getComponent<SettingsPanel>(); }
    void press(eng::Key key) {
        input().apply(eng::KeyEvent{key, true});
        runner.stepFrame();
        input().apply(eng::KeyEvent{key, false});
        runner.stepFrame();
    }
    std::string stateText(const eng::Ref<eng::UiLabel>& label) { return label ? label->text : "(none)"; }
    void restart() {
        auto error = engine.loadSceneNow(1);
        ASSERT_FALSE(error) << *error;
        runner.stepFrames(2);
    }
};

TEST_F(TownSettings, SwitchesWorkThroughTheRegistriesAndOutliveARestart) {
    loadTown();
    runner.stepFrames(2);
    tap(find("Gear"));
    ASSERT_TRUE(settings().isOpen());
    for (eng::Ref<eng::UiLabel>* label :
         {&settings().musicState, &settings().soundsState, &settings().vibrationState})
        EXPECT_EQ(stateText(*label), "On");

    tap(settings().musicToggle->object());
    tap(settings().soundsToggle->object());
    tap(settings().vibrationToggle->object());
    shot("settings_panel");
    GameManager* gm = GameManager::instance.get();
    EXPECT_TRUE(gm->audioManager.MusicMuted);
    EXPECT_TRUE(gm->audioManager.SoundMuted);
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    EXPECT_EQ(stateText(settings().musicState), "Off");
    EXPECT_EQ(store.getInt(SettingsPanel::kMusicKey, -1), 0);
    EXPECT_EQ(store.getInt(SettingsPanel::kSoundsKey, -1), 0);
    EXPECT_EQ(store.getInt(SettingsPanel::kVibrationKey, -1), 0);

    // A new game from the same save starts with the choices applied, and the panel closed.
    restart();
    gm = GameManager::instance.get();
    EXPECT_FALSE(settings().isOpen());
    EXPECT_FALSE(engine.paused());
    EXPECT_TRUE(gm->audioManager.MusicMuted);
    EXPECT_TRUE(gm->audioManager.SoundMuted);
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    // Down to the sources the game's sounds play through.
    for (const Sound& sound : gm->audioManager.sounds) {
        ASSERT_TRUE(sound.source) << sound.name;
        EXPECT_EQ(sound.source->volume(), 0.0f) << sound.name;
    }
    const int vibrations = static_cast<int>(vibrator.requests().size());
    gm->hapticManager.PlayHaptic("Money Pickup");
    EXPECT_EQ(static_cast<int>(vibrator.requests().size()), vibrations) << "vibration stays off";

    // Switching one back on keeps the other two off through the next restart.
    press(eng::Key::Escape);
    ASSERT_TRUE(settings().isOpen());
    EXPECT_EQ(stateText(settings().musicState), "Off");
    tap(settings().musicToggle->object());
    press(eng::Key::Escape);
    EXPECT_FALSE(settings().isOpen());
    restart();
    gm = GameManager::instance.get();
    EXPECT_FALSE(gm->audioManager.MusicMuted);
    EXPECT_TRUE(gm->audioManager.SoundMuted);
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    EXPECT_EQ(store.getInt(SettingsPanel::kMusicKey, -1), 1);
    for (const Sound& sound : gm->audioManager.sounds)
        EXPECT_EQ(sound.source->volume() > 0, sound.name == gm->audioManager.musicName) << sound.name;
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// The sharp screen starts off (a phone's browser then draws fewer pixels than the screen
// has); switched on it asks the platform for every pixel, and the choice is kept.
TEST_F(TownSettings, TheSharpScreenSwitchAsksForEveryPixelAndIsKept) {
    loadTown();
    runner.stepFrames(2);
    auto& display = engine.service<eng::DisplaySettings>();
    EXPECT_FALSE(display.fullResolution);
    tap(find("Gear"));
    ASSERT_TRUE(settings().isOpen());
    EXPECT_EQ(stateText(settings().sharpScreenState), "Off");
    tap(settings().sharpScreenToggle->object());
    EXPECT_TRUE(display.fullResolution);
    EXPECT_EQ(stateText(settings().sharpScreenState), "On");
    EXPECT_EQ(store.getInt(SettingsPanel::kSharpScreenKey, -1), 1);
    restart();
    EXPECT_TRUE(engine.service<eng::DisplaySettings>().fullResolution);
    tap(find("Gear"));
    tap(settings().sharpScreenToggle->object());
    EXPECT_FALSE(display.fullResolution);
    EXPECT_EQ(store.getInt(SettingsPanel::kSharpScreenKey, -1), 0);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// Reduce motion starts off where the system says nothing, and then nothing is written (a
// replay's save stays as it was); switched on it is kept through a restart.
TEST_F(TownSettings, TheReduceMotionSwitchIsKept) {
    loadTown();
    runner.stepFrames(2);
    EXPECT_FALSE(ReducedMotion::of(engine).on());
    EXPECT_FALSE(store.hasKey(ReducedMotion::kKey));
    tap(find("Gear"));
    EXPECT_EQ(stateText(settings().reducedMotionState), "Off");
    tap(settings().reducedMotionToggle->object());
    EXPECT_TRUE(ReducedMotion::of(engine).on());
    EXPECT_EQ(stateText(settings().reducedMotionState), "On");
    EXPECT_EQ(store.getInt(ReducedMotion::kKey, -1), 1);
    restart();
    EXPECT_TRUE(ReducedMotion::of(engine).on());
    tap(find("Gear"));
    EXPECT_EQ(stateText(settings().reducedMotionState), "On");
    tap(settings().reducedMotionToggle->object());
    EXPECT_FALSE(ReducedMotion::of(engine).on());
    EXPECT_EQ(store.getInt(ReducedMotion::kKey, -1), 0);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// The system's wish for less motion turns it on at the first start and is kept; a later start
// whose system no longer asks keeps the game's own choice.
TEST_F(TownSettings, TheSystemsWishTurnsReduceMotionOnAtTheFirstStart) {
    engine.service<eng::MotionPreference>().reduceMotion = true;
    loadTown();
    runner.stepFrames(2);
    EXPECT_TRUE(ReducedMotion::of(engine).on());
    EXPECT_EQ(store.getInt(ReducedMotion::kKey, -1), 1);
    engine.service<eng::MotionPreference>().reduceMotion = false;
    restart();
    EXPECT_TRUE(ReducedMotion::of(engine).on());
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// Every row of the card, and the card itself, inside the smallest phone's screen, none over
// another: the panel is one screen with no scrolling.
TEST_F(TownSettings, TheSettingsCardFitsTheSmallestPhone) {
    loadTown();
    runner.stepFrames(2);
    tap(find("Gear"));
    ASSERT_TRUE(settings().isOpen());
    struct Size {
        eng::Vec2 screen;
        const char* shot;
    };
    for (const Size size :
         {Size{{320, 568}, "settings_panel_320x568"}, Size{{540, 960}, "settings_panel_540x960"}}) {
        SCOPED_TRACE(size.shot);
        ui().setScreen(size.screen);
        runner.stepFrame();
        const eng::Object& card = find("Card");
        const eng::UiBox cardBox = card.getComponent<eng::UiRect>()->screenBox();
        EXPECT_GE(cardBox.min.x, 0);
        EXPECT_GE(cardBox.min.y, 0);
        EXPECT_LE(cardBox.max().x, size.screen.x);
        EXPECT_LE(cardBox.max().y, size.screen.y);
        std::vector<eng::UiBox> rows;
        for (const eng::Transform* child : card.transform().children()) {
            const eng::UiBox box = child->object().getComponent<eng::UiRect>()->screenBox();
            SCOPED_TRACE(child->object().name());
            EXPECT_GE(box.min.x, cardBox.min.x);
            EXPECT_GE(box.min.y, cardBox.min.y);
            EXPECT_LE(box.max().x, cardBox.max().x);
            EXPECT_LE(box.max().y, cardBox.max().y);
            for (const eng::UiBox& other : rows)
                EXPECT_TRUE(box.min.y >= other.max().y || box.max().y <= other.min.y)
                    << "overlaps a row above it";
            rows.push_back(box);
        }
        EXPECT_EQ(rows.size(), 10u) << "the title, six switches, the language, the town row and Resume";
#ifdef SCRAP_HAVE_OFFSCREEN
        if (view) {
            view.reset(); // one view on the engine at a time
            view = eng::OffscreenView::create(engine, static_cast<int>(size.screen.x),
                                              static_cast<int>(size.screen.y));
            shot(size.shot);
        }
#endif
    }
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownSettings, TheGameStandsStillWhileThePanelIsOpen) {
    loadTown();
    runner.stepSeconds(1);
    const eng::Object& paused = *settings().pausedLabel;
    EXPECT_FALSE(paused.activeSelf());

    // The thumb holds the stick forward, so a running game would drive the truck away.
    steerTowards(truckAt() + eng::Vec3(0, 0, 20));
    runner.stepSeconds(0.3);
    const eng::Time before = engine.time();
    const eng::Vec3 truckBefore = truckAt();
    FlushCounter counting;
    SaveSystemManager::Bind(&counting);
    press(eng::Key::Escape);
    SaveSystemManager::Bind(&store);
    EXPECT_EQ(counting.flushes, 1) << "the save is settled as the game pauses";
    ASSERT_TRUE(settings().isOpen());
    EXPECT_TRUE(engine.paused());
    EXPECT_TRUE(paused.activeSelf());
    const eng::Time opened = engine.time();
    runner.stepSeconds(5);
    steerTowards(truckAt() + eng::Vec3(20, 0, 0));
    runner.stepSeconds(1);
    EXPECT_EQ(engine.time().time, opened.time) << "game time";
    EXPECT_EQ(engine.time().unscaledTime, opened.unscaledTime) << "real time as the game sees it";
    EXPECT_EQ(engine.time().fixedTime, opened.fixedTime) << "physics";
    EXPECT_LT(flatDistance(truckAt(), truckBefore), 0.5f) << "the truck waits behind the panel";

    // The panel's own button closes it; the game picks up where it stood, with no jump.
    release();
    tap(find("Resume"));
    EXPECT_FALSE(settings().isOpen());
    EXPECT_FALSE(engine.paused());
    EXPECT_FALSE(paused.activeSelf());
    runner.stepSeconds(1);
    EXPECT_NEAR(engine.time().time - before.time, 1.0f, 0.2f);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownSettings, TheHudKeepsInsideTheSafeArea) {
    loadTown();
    runner.stepFrames(2);
    GameManager::instance->carMaxCapacity = 10;
    UIController::instance->inGamePanel->wood_MaterialHudBox->object().setActive(true); // both counters show

    struct Case {
        const char* what;
        eng::UiInsets insets; // left, top, right, bottom, in pixels of a 1080 x 1920 screen
    } cases[] = {
        {"a notch and a home bar", {0, 88, 0, 68}},
        {"rounded corners on every side", {60, 60, 60, 60}},
    };
    const char* hud[] = {"MoneyBox", "WreckBox", "Gear", "Banner"};
    std::map<std::string, eng::UiBox> plain;
    ui().setScreen({1080, 1920});
    runner.stepFrame();
    for (const char* name : hud)
        plain[name] = find(name).getComponent<eng::UiRect>()->screenBox();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().setScreen({1080, 1920}, c.insets);
        runner.stepFrame();
        for (const char* name : hud) {
            SCOPED_TRACE(name);
            const eng::UiBox box = find(name).getComponent<eng::UiRect>()->screenBox();
            EXPECT_GE(box.min.x, c.insets.left - 0.01f);
            EXPECT_GE(box.min.y, c.insets.top - 0.01f);
            EXPECT_LE(box.max().x, 1080 - c.insets.right + 0.01f);
            EXPECT_LE(box.max().y, 1920 - c.insets.bottom + 0.01f);
        }
        // Moved by the insets, not merely inside them by luck.
        EXPECT_NEAR(find("MoneyBox").getComponent<eng::UiRect>()->screenBox().min.y,
                    plain["MoneyBox"].min.y + c.insets.top, 0.01f);
        EXPECT_NEAR(find("Banner").getComponent<eng::UiRect>()->screenBox().max().y,
                    plain["Banner"].max().y - c.insets.bottom, 0.01f);
    }
}

TEST_F(TownSettings, EachTutorialStepShowsItsLineUntilTheTutorialEnds) {
    loadTown();
    runner.stepFrames(2);
    const eng::Object& banner = find("Banner");
    const eng::UiLabel& line = *banner.transform().child(0).object().getComponent<eng::UiLabel>();
    shot("tutorial_hint_step0");
    struct Case {
        int step;
        const char* line; // empty: no banner
    } cases[] = {{0, "Drive over the cash"}, {2, "Ram the car!"}, {7, "Buy an upgrade"}};
    GameManager::instance->playerMoneyAmount = 50; // the buy step's line, not the one for short of money
    for (const Case& c : cases) {
        TutorialController::instance->activeTutorialIndex = c.step;
        runner.stepFrame();
        EXPECT_EQ(banner.activeSelf(), *c.line != '\0') << "step " << c.step;
        if (*c.line) {
            EXPECT_EQ(line.text, c.line) << "step " << c.step;
        }
        if (c.step == 2) shot("tutorial_hint_step2");
    }
    // After the tutorial the guide has the line: here, with nothing earned, a car to ram.
    const Guide* guide = engine.scene().findAll<Guide>().front();
    for (int step : {8, 12}) {
        TutorialController::instance->activeTutorialIndex = step;
        runner.stepSeconds(0.5);
        EXPECT_TRUE(banner.activeSelf()) << "step " << step;
        EXPECT_EQ(line.text, Texts::of(engine).get(guide->line())) << "step " << step;
        EXPECT_FALSE(line.text.empty()) << "step " << step;
    }
    TutorialController::instance->activeTutorialIndex = 2;
    GameManager::instance->tutorialOn = false;
    runner.stepFrame();
    EXPECT_FALSE(banner.activeSelf()) << "nobody leads a game with the tutorial off";
}

TEST_F(TownSettings, ABuildingBetweenTheCameraAndTheTruckFadesWhileInTheWay) {
    loadTown();
    runner.stepSeconds(1);
    // The round tower at the east side of the first street, and the truck parked right behind it.
    eng::Object* tower = nullptr;
    for (eng::MeshRenderer* r : engine.service<eng::RenderService>().meshRenderers())
        if (r->object().name() == "Walls" && r->object().transform().parent() &&
            r->object().transform().parent()->object().name() == "Tower")
            tower = &r->object().transform().parent()->object();
    ASSERT_NE(tower, nullptr) << "a round tower stands in the town";
    eng::MeshRenderer& walls = *tower->transform().child(0).object().getComponent<eng::MeshRenderer>();
    const float ownAlpha = walls.color.a;

    const eng::Vec3 eye = engine.service<eng::RenderService>().currentView().position;
    const eng::Vec3 truckOffset = eye - truckAt();
    eng::Vec3 away = eng::Vec3(truckOffset.x, 0, truckOffset.z);
    away = glm::normalize(away);
    const eng::Vec3 towerAt = tower->transform().position();
    truck().transform().setPosition(towerAt - away * (tower->transform().lossyScale().x * 0.5f + 3.0f));
    runner.stepSeconds(1.5); // the follow camera settles behind the truck
    eng::DrawList picture;
    engine.service<eng::RenderService>().buildDrawList(picture);
    eng::SeeThrough& seeThrough = *find("SeeThrough").getComponent<eng::SeeThrough>();
    EXPECT_LT(walls.color.a, ownAlpha * 0.5f) << "the tower's walls are see-through";
    EXPECT_LT(seeThrough.fadeOf(walls), 0.5f);
    shot("truck_behind_faded_tower");

    // Out in the open again the tower is solid, with exactly its own colour.
    truck().transform().setPosition(towerAt + away * (tower->transform().lossyScale().x * 0.5f + 6.0f));
    runner.stepSeconds(1.5);
    engine.service<eng::RenderService>().buildDrawList(picture);
    EXPECT_EQ(walls.color.a, ownAlpha);
    EXPECT_EQ(seeThrough.fadeOf(walls), 1.0f);
}

} // namespace
} // namespace game
