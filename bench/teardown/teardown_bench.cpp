// Tearing the scene down: the frame that removes many destroyed objects, and unloading a
// scene. Wrecks, money items and garbage piles are children of one parent, so many siblings
// go at once.
#include <benchmark/benchmark.h>

#include "engine/scene/engine.h"

using namespace eng;

namespace {
// What a stacked item carries: a behaviour with no frame notifications.
struct Item : Cloneable<Item, Behaviour> {
    int value = 0;
};

void frame(Engine& engine) {
    // A frame that owes no physics step.
    engine.virtualClock()->advance(0.001);
    engine.frame();
}

// Children with an Item each, or bare ones.
Object& fill(Scene& scene, Object& parent, int count, bool items = true) {
    for (int i = 0; i < count; ++i) {
        Object& o = scene.createObject("item", &parent.transform());
        if (items) o.addComponent<Item>().value = i;
    }
    return parent;
}
} // namespace

// Every child of one parent destroyed in one frame, the parent staying.
static void BM_DestroyAllChildren(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scene();
    Object& parent = scene.createObject("stack");
    const int n = static_cast<int>(state.range(0));
    const bool items = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(scene, parent, n, items);
        frame(engine);
        for (Transform* c : parent.transform().children())
            scene.destroy(c->object());
        state.ResumeTiming();
        frame(engine);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyAllChildren)
    ->ArgNames({"n", "items"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Every other child destroyed: the survivors keep their order.
static void BM_DestroyEveryOtherChild(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scene();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Object& parent = fill(scene, scene.createObject("stack"), n);
        frame(engine);
        const auto& children = parent.transform().children();
        for (std::size_t i = 0; i < children.size(); i += 2)
            scene.destroy(children[i]->object());
        state.ResumeTiming();
        frame(engine);
        state.PauseTiming();
        scene.destroy(parent);
        frame(engine);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n / 2);
}
BENCHMARK(BM_DestroyEveryOtherChild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Unloading a scene of many root objects, each with a child.
static void BM_UnloadScene(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    engine.registerScene(0, "empty", [](Scene&) -> std::optional<std::string> { return std::nullopt; });
    engine.registerScene(1, "full", [n](Scene& s) -> std::optional<std::string> {
        for (int i = 0; i < n; ++i) {
            Object& o = s.createObject("root");
            o.addComponent<Item>();
            s.createObject("child", &o.transform()).addComponent<Item>();
        }
        return std::nullopt;
    });
    for (auto _ : state) {
        state.PauseTiming();
        if (engine.loadSceneNow(1)) state.SkipWithError("the full scene did not load");
        frame(engine);
        state.ResumeTiming();
        if (engine.loadSceneNow(0)) state.SkipWithError("the empty scene did not load");
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_UnloadScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
