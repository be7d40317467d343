// The engine demo scene from content/, end to end: file, UI input, scene events, behaviour.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/demo/demo_mover.h"
#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/io/scene_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

using namespace eng;

namespace {
struct DemoScene : ::testing::Test {
    Engine engine;
    HeadlessRunner runner{engine};
    CaptureSink log;
    void SetUp() override {
        app::registerAllTypes();
        auto list = loadSceneList(std::filesystem::path(app::contentFolder()) / "scenes.json");
        ASSERT_TRUE(list.list) << list.error;
        registerScenes(engine, *list.list);
        engine.service<UiSystem>().setScreen({540, 960});
        ASSERT_FALSE(engine.loadSceneNow(2));
        runner.stepFrames(2);
    }
    Object& find(const char* name) {
        Object* o = engine.scene().find(name);
        if (!o) throw std::runtime_error(std::string("no ") + name);
        return *o;
    }
};
} // namespace

TEST_F(DemoScene, KeysDriveTheCrateAwayFromTheCamera) {
    Object& crate = find("Crate");
    Vec3 from = crate.transform().position();
    engine.service<InputService>().apply(KeyEvent{Key::Up, true});
    runner.stepSeconds(1.0);
    engine.service<InputService>().apply(KeyEvent{Key::Up, false});
    Vec3 moved = crate.transform().position() - from;
    EXPECT_NEAR(moved.z, 6.0f, 0.3f) << "speed 6 for one second";
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    runner.stepSeconds(0.5);
    EXPECT_NEAR((crate.transform().position() - from).z, moved.z, 0.15f) << "stops once the key is up";
}

TEST_F(DemoScene, ClickingTheButtonRunsItsSceneEvent) {
    EXPECT_EQ(engine.scene().find("Hat"), nullptr) << "hidden at start";
    const UiBox& box = find("HatButton").getComponent<UiRect>()->screenBox();
    Vec2 centre = box.min + box.size * 0.5f;
    auto& input = engine.service<InputService>();
    input.apply(eng::PointerEvent{1, PointerPhase::Down, centre});
    input.apply(eng::PointerEvent{1, PointerPhase::Up, centre});
    runner.stepFrame();
    EXPECT_NE(engine.scene().find("Hat"), nullptr);
    EXPECT_EQ(find("Title").getComponent<UiLabel>()->text, "Nice hat!");
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
