// Cost of the tween engine: advancing many concurrent move tweens, and the trailing
// pattern of stacked wrecks (one new move tween per wreck every physics step).

#include <benchmark/benchmark.h>

#include "engine/tween/tween.h"

using namespace eng;

namespace {

// One pass over N running move tweens, each on its own object.
void BM_StepMoveTweens(benchmark::State& state) {
    Engine engine;
    Tweens& tweens = engine.service<Tweens>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Object& o = engine.scene().createObject("wreck");
        o.transform().setPosition({static_cast<float>(i), 0, 0});
        // Long enough never to finish while measured.
        tweens.move(o, {static_cast<float>(i), 5, 3}, 1e9f);
    }
    engine.time().deltaTime = 1.0f / 60;
    tweens.onStage(Stage::FrameTweens); // start values read
    for (auto _ : state)
        tweens.onStage(Stage::FrameTweens);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepMoveTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same tweens on children of a moving parent (world moves go through the parent's inverse).
void BM_StepMoveTweensUnderParent(benchmark::State& state) {
    Engine engine;
    Tweens& tweens = engine.service<Tweens>();
    const int n = static_cast<int>(state.range(0));
    Object& truck = engine.scene().createObject("truck");
    truck.transform().setEulerAngles({0, 30, 0});
    for (int i = 0; i < n; ++i) {
        Object& o = engine.scene().createObject("wreck", &truck.transform());
        tweens.move(o, {static_cast<float>(i), 5, 3}, 1e9f);
    }
    engine.time().deltaTime = 1.0f / 60;
    tweens.onStage(Stage::FrameTweens);
    for (auto _ : state)
        tweens.onStage(Stage::FrameTweens);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepMoveTweensUnderParent)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Stacked wrecks: each physics step every wreck starts a 0.25 s move tween and none is
// stopped, so about 13 run per wreck. Measures one step: starts plus the pass.
void BM_TrailingStackStep(benchmark::State& state) {
    Engine engine;
    Tweens& tweens = engine.service<Tweens>();
    tweens.setDefaultUpdate(UpdateMode::Physics);
    const int n = static_cast<int>(state.range(0));
    std::vector<Object*> wrecks;
    for (int i = 0; i < n; ++i)
        wrecks.push_back(&engine.scene().createObject("wreck"));
    float x = 0;
    auto step = [&] {
        x += 0.01f;
        for (Object* w : wrecks)
            tweens.move(*w, {x, w->transform().position().y, 0}, 0.25f);
        tweens.onStage(Stage::PhysicsTweens);
    };
    for (int i = 0; i < 50; ++i)
        step();
    for (auto _ : state)
        step();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["running"] = static_cast<double>(tweens.activeCount());
}
BENCHMARK(BM_TrailingStackStep)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
