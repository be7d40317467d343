// One frame of many behaviours that each have a frame notification.
#include <benchmark/benchmark.h>

#include "engine/scene/engine.h"

using namespace eng;

namespace {
struct Spinner : Cloneable<Spinner, Behaviour> {
    float angle = 0;
    void update() override { angle += time().deltaTime; }
};
} // namespace

static void BM_Frame10kBehaviours(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i)
        engine.scene().createObject("s").addComponent<Spinner>();
    engine.frame(); // starts
    for (auto _ : state) {
        // A frame that owes no physics step, so only frame notifications run.
        engine.virtualClock()->advance(0.001);
        engine.frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame10kBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
