#pragma once
// The real town from content/ on top of GameFixture: the scene list registered, the town loaded
// directly, and what the log reported above info level.
//
//   struct GameContent : game::test::TownFixture { ... };
//
// PlayedTown adds a phone-sized screen and a thumb on the on-screen joystick that steers the
// truck the way a player does; with SCRAP_SHOTS_DIR set its tests leave pictures there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/input/input_service.h"
#ifdef SCRAP_HAVE_OFFSCREEN
#include "engine/platform/egl/offscreen_view.h"
#endif
#include "engine/scene/io/scene_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/truck/truck_controller.h"
#include "tests/game/game_fixture.h"

namespace game::test {

// SCRAP_SOURCE_DIR in the environment wins, so a test program run by hand can point at another tree.
inline std::filesystem::path contentDir() {
    const char* root = std::getenv("SCRAP_SOURCE_DIR");
    return (root ? std::filesystem::path(root) : std::filesystem::path(SCRAP_SOURCE_DIR)) / "content";
}

inline float flatDistance(eng::Vec3 a, eng::Vec3 b) {
    return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
}

class TownFixture : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        eng::SceneListResult r = eng::loadSceneList(contentDir() / "scenes.json");
        ASSERT_TRUE(r.list) << r.error;
        eng::registerScenes(engine, *r.list);
    }
    // The town, loaded directly; the first frame runs the starts.
    void loadTown() {
        auto error = engine.loadSceneNow(1);
        ASSERT_FALSE(error) << *error;
        runner.stepFrame();
    }

    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const eng::LogEntry& e : log.entries())
            if (e.level != eng::LogLevel::Info) out.push_back(std::string(e.message));
        return out;
    }
};

class PlayedTown : public TownFixture {
protected:
    static constexpr eng::Vec2 kThumb{540, 1500}; // where the thumb rests, low on a 1080 x 1920 screen

    void SetUp() override {
        TownFixture::SetUp();
        ui().setScreen({1080, 1920});
    }
    void loadTown() {
        TownFixture::loadTown();
#ifdef SCRAP_HAVE_OFFSCREEN
        if (const char* dir = std::getenv("SCRAP_SHOTS_DIR"); dir && *dir && !view) {
            shotsDir = dir;
            std::filesystem::create_directories(shotsDir);
            view = eng::OffscreenView::create(engine, 540, 960);
        }
#endif
    }

    eng::UiSystem& ui() {
        return engine.service<eng::UiSystem>();
    }
    eng::InputService& input() {
        return engine.service<eng::InputService>();
    }
    TruckController& truck() {
        return *TruckController::instance;
    }
    eng::Vec3 truckAt() {
        return truck().transform().position();
    }

    // The thumb pushes the stick so that the truck heads for `target` on the ground: the truck
    // drives along the camera's axes, so the push is the target's direction in those axes.
    void steerTowards(eng::Vec3 target) {
        steerFrom(truckAt(), target);
    }
    // The same for whatever walks or drives at `from` (the character walks in the camera's axes too).
    void steerFrom(eng::Vec3 from, eng::Vec3 target) {
        const eng::Vec3 d = target - from;
        const eng::Vec3 f = eng::mainCameraForward(engine);
        const eng::Vec3 r = eng::mainCameraRight(engine);
        // Solve d = f * v + r * h on the ground plane.
        const float det = r.x * f.z - r.z * f.x;
        float h = (d.x * f.z - d.z * f.x) / det;
        float v = (r.x * d.z - r.z * d.x) / det;
        const float len = std::sqrt(h * h + v * v);
        if (len < 1e-4f) return release();
        h /= len;
        v /= len;
        // Pictures render at their own size and the UI follows it, so the thumb goes by screen fractions.
        const float k = ui().screenSize().x / 1080.0f;
        const eng::Vec2 at = (kThumb + eng::Vec2(h, -v) * 140.0f) * k;
        if (!thumbDown) {
            input().apply(eng::PointerEvent{1, eng::PointerPhase::Down, kThumb * k});
            thumbDown = true;
        }
        input().apply(eng::PointerEvent{1, eng::PointerPhase::Move, at});
    }
    void release() {
        if (thumbDown)
            input().apply(
                eng::PointerEvent{1, eng::PointerPhase::Up, kThumb * (ui().screenSize().x / 1080.0f)});
        thumbDown = false;
    }

    // A second finger taps the middle of a HUD object, pressing in one frame and lifting in the next.
    void tap(const eng::Object& button) {
        const eng::UiRect* rect = button.getComponent<eng::UiRect>();
        ASSERT_NE(rect, nullptr) << button.name();
        const eng::Vec2 at = rect->screenBox().center();
        input().apply(eng::PointerEvent{2, eng::PointerPhase::Down, at});
        runner.stepFrame();
        input().apply(eng::PointerEvent{2, eng::PointerPhase::Up, at});
        runner.stepFrame();
    }

    // Steers at a moving target for up to `seconds`, until `done()`.
    template <class Target, class Done> bool driveUntil(Target target, Done done, double seconds) {
        return runner.stepUntil(
            [&] {
                if (done()) return true;
                steerTowards(target());
                return false;
            },
            seconds);
    }

    // With SCRAP_SHOTS_DIR set, the thumb lets go of the stick for the picture.
    void shot([[maybe_unused]] const std::string& name) {
#ifdef SCRAP_HAVE_OFFSCREEN
        if (!view) return;
        release();
        std::string error;
        EXPECT_TRUE(view->saveScreenshot((shotsDir / (name + ".png")).string(), &error)) << error;
#endif
    }

#ifdef SCRAP_HAVE_OFFSCREEN
    std::unique_ptr<eng::OffscreenView> view;
#endif
    std::filesystem::path shotsDir;
    bool thumbDown = false;
};

} // namespace game::test
