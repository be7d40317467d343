// What keeping the truck in view costs each drawn frame in the town: every mesh renderer's box
// tested against the lines of sight to the truck and the character.
#include <benchmark/benchmark.h>

#include "bench/common/town_bench.h"
#include "engine/render/scene/render_service.h"
#include "engine/render/scene/see_through.h"
#include "game/truck/truck_controller.h"

static void BM_SeeThroughTown(benchmark::State& state) {
    BenchTown town;
    if (!town.load(state)) return;
    town.runner.stepSeconds(1.0);
    eng::Engine& engine = town.engine;
    auto& render = engine.service<eng::RenderService>();
    eng::Object* holder = engine.scene().find("SeeThrough");
    auto* see = holder ? holder->getComponent<eng::SeeThrough>() : nullptr;
    if (!see) {
        state.SkipWithError("the town has no see-through");
        return;
    }
    for (auto _ : state)
        see->update(render, 1.0f / 60);
    state.counters["renderers"] = static_cast<double>(render.meshRenderers().size());
}
BENCHMARK(BM_SeeThroughTown)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
