// One headless frame of the town: the game scene loaded from content, the truck driving.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/io/scene_list.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_system.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"

static void BM_HeadlessTownFrame(benchmark::State& state) {
    eng::log::setStderrEnabled(false);
    app::registerAllTypes();
    eng::Engine engine;
    auto list = eng::loadSceneList(std::filesystem::path(app::contentFolder()) / "scenes.json");
    if (!list.list) {
        state.SkipWithError(list.error.c_str());
        return;
    }
    eng::registerScenes(engine, *list.list);
    eng::MemoryStore store;
    game::SaveSystemManager::Bind(&store);
    if (auto err = engine.loadSceneNow(1)) {
        state.SkipWithError(err->c_str());
        return;
    }
    eng::HeadlessRunner runner(engine);
    runner.stepSeconds(1.0); // starts, first routines
    // Hold the stick up and to the right so the truck drives and turns every frame.
    auto& input = engine.service<eng::InputService>();
    input.apply(eng::KeyEvent{eng::Key::Up, true});
    input.apply(eng::KeyEvent{eng::Key::Right, true});
    auto* truck = game::TruckController::instance.get();
    const eng::Vec3 from = truck ? truck->transform().position() : eng::Vec3(0);
    for (auto _ : state) runner.stepFrame();
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    // Proof that the frames did the work: how far the truck got (it stops at the town's edge).
    if (truck) state.counters["truck_m"] = glm::length(truck->transform().position() - from);
    game::SaveSystemManager::Bind(nullptr);
}
BENCHMARK(BM_HeadlessTownFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
