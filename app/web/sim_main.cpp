// The same headless game run natively and as wasm under node, to compare their speed and their
// results:
//   scraptown_sim CONTENT_DIR SECONDS [SEED]
// plays the game scene for SECONDS of virtual time on a store in memory, a thumb on the
// joystick turning slowly round so the truck drives, rams and collects; then prints the
// frames, the money and the wall time the run took.
//   scraptown_sim CONTENT_DIR --replay FILE [--trace-hashes]
// plays a session recorded by `scraptown --record` back, set up as `scraptown --replay` sets
// it up, and prints the same line, state hash included (with --trace-hashes, every frame's
// hash before it), so the two builds can be held to one outcome.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/boot/boot.h"
#include "app/game/replay.h"
#include "engine/analytics/analytics.h"
#include "engine/core/det_math.h"
#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"
#include "engine/device/vibration.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"

namespace {

int replay(const std::string& contentDir, const char* file, bool traceHashes) {
    // As the game's program: the console has warnings and errors, and the summary line.
    eng::log::setStderrLevel(eng::LogLevel::Warning);
    auto loaded = eng::loadRecording(file);
    if (auto* err = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    const eng::InputRecording recording = std::move(std::get<eng::InputRecording>(loaded));
    eng::MemoryStore store;
    app::WrittenKeys saves(store);
    // The engine goes first, and what its scene saves on the way out still finds the save.
    struct Unbind {
        ~Unbind() { game::SaveSystemManager::Bind(nullptr); }
    } unbind;
    eng::RecordingAnalyticsSink analyticsSink;
    eng::AnalyticsClient analytics(analyticsSink);
    eng::PublisherKit publisherKit(analyticsSink);
    eng::RecordingVibrator vibrator;

    eng::EngineOptions options;
    options.seed = recording.seed;
    eng::Engine engine(std::move(options));
    engine.service<eng::HeadlessAudioOutput>();
    app::GameBoot boot;
    boot.store = &saves;
    boot.analytics = &analytics;
    boot.publisherKit = &publisherKit;
    boot.vibrator = &vibrator;
    const std::string sceneList = contentDir + "/scenes.json";
    boot.sceneList = sceneList.c_str();
    if (auto err = app::bootGame(engine, boot)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    engine.service<eng::UiSystem>().setScreen({540, 960}, eng::UiInsets{});
    if (auto err = engine.loadSceneNow(recording.scene)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    if (traceHashes) engine.service<app::HashTrace>().start(saves, stdout);
    app::playRecording(engine, recording);
    if (!engine.fatalError().empty()) {
        std::fprintf(stderr, "scraptown_sim: %s\n", engine.fatalError().c_str());
        return 1;
    }
    std::printf("%s\n", app::hashedSummaryLine(engine, saves).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[2], "--replay") == 0 &&
        (argc == 4 || (argc == 5 && std::strcmp(argv[4], "--trace-hashes") == 0)))
        return replay(argv[1], argv[3], argc == 5);
    if (argc < 3 || argv[2][0] == '-') {
        std::fprintf(stderr, "usage: scraptown_sim CONTENT_DIR SECONDS [SEED]\n"
                             "       scraptown_sim CONTENT_DIR --replay FILE [--trace-hashes]\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    eng::EngineOptions options;
    if (argc > 3) options.seed = static_cast<std::uint64_t>(std::strtoull(argv[3], nullptr, 10));
    eng::MemoryStore store;
    eng::Engine engine(std::move(options));
    app::GameBoot boot;
    boot.store = &store;
    const std::string sceneList = std::string(argv[1]) + "/scenes.json";
    boot.sceneList = sceneList.c_str();
    if (auto err = app::bootGame(engine, boot)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    if (auto err = engine.loadSceneNow(1)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    eng::HeadlessRunner runner(engine);
    const auto start = std::chrono::steady_clock::now();
    eng::InputState& input = engine.service<eng::InputService>().state();
    const eng::Vec2 centre{540, 1500}; // the lower screen, where the stick appears
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, centre});
    while (runner.elapsed() < seconds) {
        const double a = runner.elapsed() * 0.8;
        input.apply(eng::PointerEvent{1, eng::PointerPhase::Move,
                                      centre + 150.0f * eng::Vec2(eng::dmath::cos(a), eng::dmath::sin(a))});
        runner.stepFrame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int money = game::GameManager::instance ? game::GameManager::instance->playerMoneyAmount : 0;
    eng::Vec3 truck{0};
    if (game::TruckController::instance)
        truck = game::TruckController::instance->object().transform().position();
    std::printf("frames %d, money %d, truck at (%.1f, %.1f), wall %.3f s\n", runner.frames(), money, truck.x,
                truck.z, wall);
    game::SaveSystemManager::Bind(nullptr);
    return engine.fatalError().empty() ? 0 : 1;
}
