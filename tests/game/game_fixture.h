#pragma once
// The ground every game test starts from: an engine on the virtual clock with its headless
// runner, the log captured (and kept off stderr), and the game set up on it as the program
// sets it up (app::bootGame), with recording fakes for what the game takes from the device: a
// memory store bound to the save system, analytics and the publisher kit writing into one
// recording sink, a vibrator. The tests build their own scenes, and lay text out with fixed
// advances.
//
//   struct TruckScene : ::testing::Test, game::test::GameFixture { ... };
//   game::test::GameFixture g;   // or on its own, inside a test
//
// The fakes outlive the engine, and the store stays bound until the engine is gone, so
// whatever the game does while its scene is torn down still lands somewhere real.

#include "app/boot/boot.h"
#include "engine/analytics/analytics.h"
#include "engine/core/log.h"
#include "engine/device/vibration.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "game/core/save_system_manager.h"

namespace game::test {

class GameFixture {
public:
    // A frame rate of 50 makes every frame exactly one physics step; 0 keeps the engine's.
    explicit GameFixture(int frameRate = 0) {
        if (frameRate > 0) engine.time().targetFrameRate = frameRate;
        app::GameBoot boot;
        boot.store = &store;
        boot.analytics = &analytics;
        boot.publisherKit = &kit;
        boot.vibrator = &vibrator;
        boot.gameFont = false;
        app::bootGame(engine, boot);
    }

    eng::Scene& scene() { return engine.scene(); }
    // Design events sent to analytics, in order.
    std::vector<std::string> designEvents() const { return sink.names(eng::AnalyticsSource::Game); }

private:
    struct Quiet {
        Quiet() { eng::log::setStderrEnabled(false); }
        ~Quiet() { eng::log::setStderrEnabled(true); }
    } quiet_;

public:
    eng::CaptureSink log;
    eng::MemoryStore store;
    eng::RecordingAnalyticsSink sink;
    eng::AnalyticsClient analytics{sink, [] { return 0.0; }};
    eng::PublisherKit kit{sink, [] { return 0.0; }};
    eng::RecordingVibrator vibrator;

private:
    // The store stays bound until the engine is gone.
    struct StoreRelease {
        ~StoreRelease() { SaveSystemManager::Bind(nullptr); }
    } release_;

public:
    eng::Engine engine;
    eng::HeadlessRunner runner{engine};
};

} // namespace game::test
