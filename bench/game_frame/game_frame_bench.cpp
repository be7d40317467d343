// One headless frame of the town: the game scene loaded from content, the truck driving.
#include <benchmark/benchmark.h>

#include "bench/common/town_bench.h"
#include "engine/input/input_service.h"
#include "game/truck/truck_controller.h"

static void BM_HeadlessTownFrame(benchmark::State& state) {
    BenchTown town;
    if (!town.load(state)) return;
    eng::Engine& engine = town.engine;
    eng::HeadlessRunner& runner = town.runner;
    runner.stepSeconds(1.0); // starts, first routines
    // Hold the stick up and to the right so the truck drives and turns every frame.
    auto& input = engine.service<eng::InputService>();
    input.apply(eng::KeyEvent{eng::Key::Up, true});
    input.apply(eng::KeyEvent{eng::Key::Right, true});
    auto* truck = game::TruckController::instance.get();
    const eng::Vec3 from = truck ? truck->transform().position() : eng::Vec3(0);
    for (auto _ : state)
        runner.stepFrame();
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    // Proof that the frames did the work: how far the truck got (it stops at the town's edge).
    if (truck) state.counters["truck_m"] = glm::length(truck->transform().position() - from);
}
BENCHMARK(BM_HeadlessTownFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
