// The engine demo scene from content/, end to end: file, UI input, scene events, behaviour,
// the follow camera and the line a run of it ends with.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/demo/demo_mover.h"
#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/io/scene_list.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/store/temp_dir.h"

using namespace eng;

namespace {
// Gives each test a fresh engine with the demo scene running. The order matters: the component
// types are registered before a scene that uses them loads, and the screen size is set before the
// first frames, so the boxes that the tests click belong to a 540 by 960 screen.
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
    // Throws on a missing object, so the test fails with its name instead of following a null
    // pointer. An ASSERT can't stand here, because it needs a function that returns void.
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
    // One event is enough: the key counts as held until the matching false event, so the crate
    // drives for the whole second.
    engine.service<InputService>().apply(KeyEvent{Key::Up, true});
    runner.stepSeconds(1.0);
    engine.service<InputService>().apply(KeyEvent{Key::Up, false});
    Vec3 moved = crate.transform().position() - from;
    EXPECT_NEAR(moved.z, 6.0f, 0.3f) << "speed 6 for one second";
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    runner.stepSeconds(0.5);
    // At full speed another half second would add 3 units; the 0.15 allowed leaves room for a
    // short stop only.
    EXPECT_NEAR((crate.transform().position() - from).z, moved.z, 0.15f) << "stops once the key is up";
}

TEST_F(DemoScene, ClickingTheButtonRunsItsSceneEvent) {
    // The lookup gives null while the hat is hidden, so the same call serves as the visibility
    // check before and after the click.
    EXPECT_EQ(engine.scene().find("Hat"), nullptr) << "hidden at start";
    const UiBox& box = find("HatButton").getComponent<UiRect>()->screenBox();
    Vec2 centre = box.min + box.size * 0.5f;
    auto& input = engine.service<InputService>();
    // Press and release are both queued before the single frame below, which has to handle them as
    // one click.
    input.apply(eng::PointerEvent{1, PointerPhase::Down, centre});
    input.apply(eng::PointerEvent{1, PointerPhase::Up, centre});
    runner.stepFrame();
    EXPECT_NE(engine.scene().find("Hat"), nullptr);
    EXPECT_EQ(find("Title").getComponent<UiLabel>()->text, "Nice hat!");
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// Driven away first, the crate still gets the hat on its top, and the camera has come along.
TEST_F(DemoScene, TheHatLandsOnTheCrateAndTheCameraFollowsIt) {
    Object& crate = find("Crate");
    Object& camera = find("Main Camera");
    // Taken before the drive, as the distance the camera must have again once it has settled.
    const Vec3 offset = camera.transform().position() - crate.transform().position();
    auto& input = engine.service<InputService>();
    input.apply(KeyEvent{Key::Right, true});
    runner.stepSeconds(1.0);
    input.apply(KeyEvent{Key::Right, false});
    runner.stepSeconds(2.0); // the camera settles behind the stopped crate
    const Vec3 at = crate.transform().position();
    // A second at speed 6 covers about 6 units, so 4 proves the drive without depending on how it
    // starts and stops.
    EXPECT_GT(glm::distance(at, Vec3(0, 0.6f, 0)), 4.0f) << "the crate drove off";
    EXPECT_LT(glm::distance(camera.transform().position() - at, offset), 0.05f)
        << "the camera kept its offset";

    const UiBox& box = find("HatButton").getComponent<UiRect>()->screenBox();
    Vec2 centre = box.min + box.size * 0.5f;
    input.apply(PointerEvent{1, PointerPhase::Down, centre});
    input.apply(PointerEvent{1, PointerPhase::Up, centre});
    runner.stepFrame();
    Object& hat = find("Hat");
    const Vec3 onTop = hat.transform().position() - crate.transform().position();
    EXPECT_NEAR(onTop.x, 0.0f, 1e-4f);
    EXPECT_NEAR(onTop.z, 0.0f, 1e-4f);
    // Meshes are unit-sized: the cone's base rests on the body's top face.
    const float top = 0.5f * find("Body").transform().lossyScale().y;
    // Half the hat's height is taken off its centre to get its base. With a body 1.2 high and a
    // hat 0.8 high, the top is 0.6 above the crate's centre and the hat's centre must be 1.0 above
    // it.
    EXPECT_NEAR(onTop.y - 0.5f * hat.transform().lossyScale().y, top, 0.01f) << "resting on the crate's top";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// Runs the whole program twice with the same options but for the scene, to show that the scene
// decides which closing line is printed.
TEST(DemoRun, EndsWithTheDemosLineNotTheGamesSummary) {
    CaptureSink log;
    log::setStderrEnabled(false);
    eng::test::TempDir dir;
    app::Options options;
    options.headless = true;
    options.seconds = 0.5;
    options.scene = 2;
    options.saveDir = dir.path().string();
    ::testing::internal::CaptureStdout();
    const int code = app::runGame(options);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    // Compared in full, so any other output on stdout fails the test too.
    EXPECT_EQ(out, "demo: crate at (0.0, 0.0), no hat\n");

    options.scene = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::runGame(options), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("money "), std::string::npos)
        << "the game's own line";
    // The switch is global to the process, so it is put back for the tests that follow.
    log::setStderrEnabled(true);
}
