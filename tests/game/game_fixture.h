#pragma once
// The ground every game test starts from: an engine on the virtual clock with its headless
// runner, the log captured (and kept off stderr), every engine and game type registered, and
// recording fakes for what the game takes from the device: a memory store bound to the save
// system, analytics and the publisher kit writing into one recording sink, a vibrator.
//
//   struct TruckScene : ::testing::Test, game::test::GameFixture { ... };
//   game::test::GameFixture g;   // or on its own, inside a test
//
// The fakes outlive the engine, and the store stays bound until the engine is gone, so
// whatever the game does while its scene is torn down still lands somewhere real.

#include "engine/analytics/analytics.h"
#include "engine/core/log.h"
#include "engine/device/vibration.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "engine/types/engine_types.h"
#include "game/core/devices.h"
#include "game/core/save_system_manager.h"
#include "game/register.h"

namespace game::test {

class GameFixture {
public:
    // A frame rate of 50 makes every frame exactly one physics step; 0 keeps the engine's.
    explicit GameFixture(int frameRate = 0) {
        if (frameRate > 0) engine.time().targetFrameRate = frameRate;
        auto& devices = engine.service<Devices>();
        devices.analytics = &analytics;
        devices.publisherKit = &kit;
        devices.vibrator = &vibrator;
    }

    eng::Scene& scene() { return engine.scene(); }
    // Design events sent to analytics, in order.
    std::vector<std::string> designEvents() const { return sink.names(eng::AnalyticsSource::Game); }

private:
    struct Quiet {
        Quiet() {
            eng::log::setStderrEnabled(false);
            eng::registerEngineTypes();
            registerGameTypes();
        }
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
    struct StoreBinding {
        explicit StoreBinding(eng::KeyValueStore& store) { SaveSystemManager::Bind(&store); }
        ~StoreBinding() { SaveSystemManager::Bind(nullptr); }
    } binding_{store};

public:
    eng::Engine engine;
    eng::HeadlessRunner runner{engine};
};

} // namespace game::test
