// The real town from content/, on foot: the truck waits at a stop and the character gets out,
// walks with the joystick to pay for a site and to open the upgrade panel, walks back and
// boards, and the truck drives on. A second game opens the littered district from a save,
// sweeps it clean and watches the clean-up.
//
// With SCRAP_SHOTS_DIR set the tests also leave pictures of those moments there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/log.h"
#include "engine/device/vibration.h"
#include "engine/input/input_service.h"
#ifdef SCRAP_HAVE_OFFSCREEN
#include "engine/platform/egl/offscreen_view.h"
#endif
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_list.h"
#include "engine/store/memory_store.h"
#include "engine/types/engine_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/devices.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/character/player_controller.h"
#include "game/character/player_movement.h"
#include "game/economy/construction.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_panel.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/truck/truck_stop_point.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/ui_controller.h"
#include "game/register.h"
#include "game/traffic/car.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/tutorial_controller.h"

namespace game {
namespace {

namespace fs = std::filesystem;

fs::path contentDir() {
    const char* root = std::getenv("SCRAP_SOURCE_DIR");
    return (root ? fs::path(root) : fs::path(SCRAP_SOURCE_DIR)) / "content";
}

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

class TownOnFoot : public ::testing::Test {
protected:
    static constexpr eng::Vec2 kThumb{540, 1500}; // where the thumb rests, low on a 1080 x 1920 screen

    void SetUp() override {
        eng::log::setStderrEnabled(false);
        eng::registerEngineTypes();
        registerGameTypes();
        auto& devices = engine.service<Devices>();
        devices.analytics = &analytics;
        devices.publisherKit = &kit;
        devices.vibrator = &vibrator;
        SaveSystemManager::Bind(&store);
        eng::SceneListResult r = eng::loadSceneList(contentDir() / "scenes.json");
        ASSERT_TRUE(r.list) << r.error;
        eng::registerScenes(engine, *r.list);
        ui().setScreen({1080, 1920});
    }
    void TearDown() override {
        SaveSystemManager::Bind(nullptr);
        eng::log::setStderrEnabled(true);
    }

    void loadTown() {
        auto error = engine.loadSceneNow(1);
        ASSERT_FALSE(error) << *error;
        runner.stepFrame();
#ifdef SCRAP_HAVE_OFFSCREEN
        if (const char* dir = std::getenv("SCRAP_SHOTS_DIR"); dir && *dir && !view) {
            shotsDir = dir;
            fs::create_directories(shotsDir);
            view = eng::OffscreenView::create(engine, 540, 960);
        }
#endif
    }

    eng::UiSystem& ui() { return engine.service<eng::UiSystem>(); }
    eng::InputService& input() { return engine.service<eng::InputService>(); }
    TruckController& truck() { return *TruckController::instance; }
    eng::Vec3 truckAt() { return truck().transform().position(); }
    eng::Object& find(const char* name) {
        eng::Object* o = engine.scene().find(name);
        if (!o) ADD_FAILURE() << "no " << name << " in the town";
        return *o;
    }

    // The thumb pushes the stick so that the truck heads for `target` on the ground: the truck
    // drives along the camera's axes, so the push is the target's direction in those axes.
    void steerTowards(eng::Vec3 target) { steerFrom(truckAt(), target); }
    void steerFrom(eng::Vec3 from, eng::Vec3 target) {
        const eng::Vec3 d = target - from;
        const eng::Vec3 f = eng::mainCameraForward(engine);
        const eng::Vec3 r = eng::mainCameraRight(engine);
        const float det = r.x * f.z - r.z * f.x;
        float h = (d.x * f.z - d.z * f.x) / det;
        float v = (r.x * d.z - r.z * d.x) / det;
        const float len = std::sqrt(h * h + v * v);
        if (len < 1e-4f) return release();
        h /= len;
        v /= len;
        const float k = ui().screenSize().x / 1080.0f;
        const eng::Vec2 at = (kThumb + eng::Vec2(h, -v) * 140.0f) * k;
        if (!thumbDown) {
            input().apply(eng::PointerEvent{1, eng::PointerPhase::Down, kThumb * k});
            thumbDown = true;
        }
        input().apply(eng::PointerEvent{1, eng::PointerPhase::Move, at});
    }
    void release() {
        if (thumbDown) input().apply(eng::PointerEvent{1, eng::PointerPhase::Up, kThumb * (ui().screenSize().x / 1080.0f)});
        thumbDown = false;
    }
    template <class Target, class Done>
    bool driveUntil(Target target, Done done, double seconds) {
        return runner.stepUntil(
            [&] {
                if (done()) return true;
                steerTowards(target());
                return false;
            },
            seconds);
    }
    eng::Object& character() { return PlayerController::instance->object(); }
    eng::Vec3 characterAt() { return character().transform().position(); }
    // Walks the character onto a point and lets go of the stick there.
    bool walkTo(eng::Vec3 at, float within = 0.8f, double seconds = 30) {
        const bool there = runner.stepUntil(
            [&] {
                if (flatDistance(characterAt(), at) < within) return true;
                steerFrom(characterAt(), at);
                return false;
            },
            seconds);
        release();
        return there;
    }
    bool walkThrough(std::initializer_list<eng::Vec3> points, float within = 0.8f) {
        for (const eng::Vec3& p : points)
            if (!walkTo(p, within)) {
                ADD_FAILURE() << "stuck at " << characterAt().x << "," << characterAt().z << " on the way to " << p.x
                              << "," << p.z;
                return false;
            }
        return true;
    }
    // Drives onto a point and lets go of the stick there.
    bool driveTo(eng::Vec3 at, float within = 1.2f, double seconds = 20) {
        const bool there = driveUntil([&] { return at; }, [&] { return flatDistance(truckAt(), at) < within; }, seconds);
        release();
        return there;
    }
    // A finger taps the middle of a HUD button.
    void tap(const eng::Object& button) {
        const eng::UiRect* rect = button.getComponent<eng::UiRect>();
        ASSERT_NE(rect, nullptr) << button.name();
        const eng::Vec2 at = rect->screenBox().center();
        input().apply(eng::PointerEvent{2, eng::PointerPhase::Down, at});
        runner.stepFrame();
        input().apply(eng::PointerEvent{2, eng::PointerPhase::Up, at});
        runner.stepFrame();
    }

    // The step is done, saved, reported, and the next one has begun.
    // `now` is later than the next step where that one passes on its own at once.
    void expectStepPassed(int step, int now = -1) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (now < 0) now = step + 1;
        EXPECT_EQ(TutorialController::instance->activeTutorialIndex, now);
        EXPECT_EQ(store.getInt(TutorialController::kStepKey, -1), now);
        const std::vector<std::string> names = sink.names(eng::AnalyticsSource::Game);
        const auto completed = std::find(names.begin(), names.end(), "TutorialStepCompleted: " + std::to_string(step));
        ASSERT_NE(completed, names.end());
        if (step + 1 <= 7) {
            EXPECT_NE(std::find(completed, names.end(), "TutorialStepStarted: " + std::to_string(step + 1)), names.end());
        }
    }
    void expectMoney(int amount) {
        EXPECT_EQ(GameManager::instance->playerMoneyAmount, amount);
        EXPECT_EQ(store.getInt("playerMoneyAmount", -1), amount);
    }

    void shot([[maybe_unused]] const std::string& name) {
#ifdef SCRAP_HAVE_OFFSCREEN
        if (!view) return;
        std::string error;
        EXPECT_TRUE(view->saveScreenshot((shotsDir / (name + ".png")).string(), &error)) << error;
#endif
    }

    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const eng::LogEntry& e : log.entries())
            if (e.level != eng::LogLevel::Info) out.push_back(std::string(e.message));
        return out;
    }

    eng::CaptureSink log;
    eng::Engine engine;
    eng::HeadlessRunner runner{engine};
    eng::MemoryStore store;
    eng::RecordingAnalyticsSink sink;
    eng::AnalyticsClient analytics{sink, [] { return 0.0; }};
    eng::PublisherKit kit{sink, [] { return 0.0; }};
    eng::RecordingVibrator vibrator;
#ifdef SCRAP_HAVE_OFFSCREEN
    std::unique_ptr<eng::OffscreenView> view;
#endif
    fs::path shotsDir;
    bool thumbDown = false;
};

TEST_F(TownOnFoot, TheCharacterGetsOutAtAStopPaysASiteOpensThePanelAndDrivesOnAgain) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("playerMoneyAmount", 400);
    loadTown();
    runner.stepFrames(3);
    ASSERT_TRUE(PlayerController::instance);
    EXPECT_TRUE(truck().controllingByPlayer) << "every game begins at the wheel";
    EXPECT_FALSE(character().activeSelf()) << "seated, the character is hidden";

    // The truck waits in the first stop's area until the character steps out beside it.
    eng::Object& stop = find("TruckStop1");
    TriggerPoint* area = stop.transform().child(0).object().getComponent<TriggerPoint>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(driveTo(stop.transform().position(), 1.0f, 10));
    ASSERT_TRUE(runner.stepUntil([&] { return character().activeSelf(); }, 3));
    EXPECT_FALSE(truck().controllingByPlayer);
    EXPECT_FALSE(area->object().activeSelf()) << "the stop's area waits until the truck has gone";
    runner.stepSeconds(1); // down onto the ground
    EXPECT_TRUE(character().getComponent<PlayerMovement>()->isGrounded);
    EXPECT_LT(characterAt().y, 0.3f);
    const eng::Vec3 parked = truckAt();
    steerFrom(characterAt(), characterAt() + eng::Vec3(1, 0, 1));
    runner.stepSeconds(1.5); // a few steps while the camera comes over to the character
    release();
    shot("onfoot_beside_truck");

    // On foot to the first expansion's site, which takes the money while the character stands in it.
    eng::Object& lot = find("Expansion1Site");
    Construction* site = lot.getComponent<Construction>();
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(walkThrough({eng::Vec3(-8, 0, 20), lot.transform().position()}));
    EXPECT_LT(flatDistance(truckAt(), parked), 0.1f) << "the parked truck stays put while the character walks";
    ASSERT_TRUE(runner.stepUntil([&] { return site->builtObject->activeSelf(); }, 25));
    EXPECT_EQ(GameManager::instance->playerMoneyAmount, 100);
    runner.stepSeconds(2);
    shot("houses_rising");

    // On to the upgrade station, whose panel opens for the character too.
    eng::Object& panel = UIController::instance->inGamePanel->upgradePanel->object();
    EXPECT_FALSE(panel.activeSelf());
    eng::Object& station = find("StationTrigger");
    const eng::Vec3 stationAt = station.transform().position();
    ASSERT_TRUE(walkThrough({eng::Vec3(-14, 0, 20), stationAt + eng::Vec3(10, 0, 0), stationAt}));
    runner.stepSeconds(0.5);
    EXPECT_TRUE(panel.activeSelf()) << "the panel opens on foot";
    ASSERT_TRUE(walkTo(stationAt + eng::Vec3(8, 0, 0)));
    runner.stepSeconds(0.5);

    // Back to the truck's door; after the wait the character is seated and the truck drives.
    eng::Object& door = find("BoardingArea");
    ASSERT_TRUE(walkTo(door.transform().position(), 0.5f, 40));
    ASSERT_TRUE(runner.stepUntil([&] { return truck().controllingByPlayer; }, 3));
    EXPECT_FALSE(character().activeSelf());
    // Paying for the expansion took the parked truck to the lot's front, far from the stop:
    // the stop's area is back at once.
    ASSERT_GT(flatDistance(truckAt(), stop.transform().position()), 10.0f);
    ASSERT_TRUE(runner.stepUntil([&] { return area->object().activeSelf(); }, 1));

    // At the second stop the character gets out and boards again at once: the area stays
    // hidden while the truck is within 10 of it and shows once it is farther.
    eng::Object& stop2 = find("TruckStop2");
    TriggerPoint* area2 = stop2.transform().child(0).object().getComponent<TriggerPoint>();
    ASSERT_TRUE(driveTo(stop2.transform().position(), 1.0f, 15)) << truckAt().x << "," << truckAt().z;
    ASSERT_TRUE(runner.stepUntil([&] { return character().activeSelf(); }, 3));
    EXPECT_FALSE(area2->object().activeSelf());
    runner.stepSeconds(1);
    ASSERT_TRUE(walkTo(door.transform().position(), 0.5f, 10));
    ASSERT_TRUE(runner.stepUntil([&] { return truck().controllingByPlayer; }, 3))
        << characterAt().x << "," << characterAt().y << "," << characterAt().z << " door " << door.transform().position().x
        << "," << door.transform().position().z << " count "
        << PlayerController::instance->contacts.count(*door.getComponent<eng::BoxVolume>()) << " prep "
        << bool(door.getComponent<TriggerPoint>()->preparing);
    const eng::Vec3 stop2At = stop2.transform().position();
    ASSERT_TRUE(driveTo(stop2At + eng::Vec3(0, 0, -8), 1.0f, 8));
    runner.stepFrames(3);
    EXPECT_FALSE(area2->object().activeSelf()) << "within 10 of the stop the area stays hidden";
    ASSERT_TRUE(driveTo(stop2At + eng::Vec3(0, 0, -14), 1.0f, 8));
    ASSERT_TRUE(runner.stepUntil([&] { return area2->object().activeSelf(); }, 2)) << "beyond 10 it is back";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownOnFoot, TheLitteredDistrictIsSweptCleanAndItsPlacesSink) {
    store.setInt(TutorialController::kStepKey, 8);
    store.setInt("ExpansionLot2constructionHaveItems", 800);
    loadTown();
    runner.stepSeconds(6); // the places lay out their piles
    eng::Object& district = find("DistrictC");
    UbaniCleaner* cleaner = district.getComponent<UbaniCleaner>();
    ASSERT_NE(cleaner, nullptr);
    EXPECT_TRUE(cleaner->ubanOpened) << "the paid site opened the district";
    std::vector<eng::Object*> places{cleaner->garbagePlace.get(), cleaner->garbagePlace1.get()};
    for (eng::Object* place : places) {
        ASSERT_NE(place, nullptr);
        EXPECT_GE(place->transform().childCount(), GarbagePlace::kMinPiles);
        EXPECT_LE(place->transform().childCount(), GarbagePlace::kMaxPiles);
    }
    // The piles lie spread over the place, not in one heap.
    std::vector<eng::Vec3> spots;
    for (eng::Transform* pile : places[0]->transform().children())
        for (eng::Transform* look : pile->children())
            if (look->object().activeSelf()) spots.push_back(look->position());
    ASSERT_FALSE(spots.empty());
    float spread = 0;
    for (const eng::Vec3& s : spots) spread = std::max(spread, flatDistance(s, spots[0]));
    EXPECT_GT(spread, 8.0f);
    EXPECT_FALSE(cleaner->cleaned);

    truck().transform().setPosition(district.transform().position() + eng::Vec3(0, 0, -16));
    runner.stepSeconds(2);
    shot("littered_district");
    auto nextPile = [&]() -> eng::Object* {
        for (eng::Object* place : places)
            for (eng::Transform* pile : place->transform().children()) {
                const Garbage* g = pile->object().getComponent<Garbage>();
                if (g && g->pickedUp) continue;
                for (eng::Transform* look : pile->children())
                    if (look->object().activeSelf()) return &look->object();
            }
        return nullptr;
    };
    for (int tries = 0; tries < 400; ++tries) {
        eng::Object* look = nextPile();
        if (!look) break;
        const eng::Vec3 at = look->transform().position();
        driveTo(at, 1.5f, 8);
        runner.stepFrames(2);
    }
    release();
    ASSERT_EQ(nextPile(), nullptr) << "every pile swept";
    ASSERT_TRUE(runner.stepUntil([&] {
        return places[0]->transform().childCount() == 0 && places[1]->transform().childCount() == 0;
    }, 2));
    runner.stepSeconds(2.5);
    shot("cleanup_view");
    ASSERT_TRUE(runner.stepUntil([&] { return cleaner->cleaned; }, 6));
    for (eng::Object* place : places)
        EXPECT_NEAR(place->transform().parent()->localPosition().y, UbaniCleaner::kSunkHeight, 0.05f);
    ASSERT_TRUE(truck().nextUbaniIndicator);
    EXPECT_EQ(truck().nextUbaniIndicator->target.get(), cleaner->nextUbani.get()) << "the arrow moves on";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

} // namespace
} // namespace game
