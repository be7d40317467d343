// Resuming many waiting routines in one frame.
#include <benchmark/benchmark.h>

#include "engine/routine/routines.h"

using namespace eng;

namespace {
// Times one pass of the routine stage over thousands of endless routines that are all waiting,
// either for the next frame or for a delay of zero seconds. The routines are started once, before
// the timed loop. Each pass then moves the engine's clock fields by hand and calls onStage
// directly, without running a whole frame. A resumed routine loops straight back to its wait, so
// the number of routines stays the same.
struct Waiter : Cloneable<Waiter, Behaviour> {
    int resumed = 0;
    Routine loop() {
        for (;;) {
            co_await NextFrame{};
            ++resumed;
        }
    }
};
} // namespace

static void BM_Resume10kWaitingRoutines(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    std::vector<Waiter*> hosts;
    for (int i = 0; i < 100; ++i)
        hosts.push_back(&engine.scene().createObject("h").addComponent<Waiter>());
    // Dealt round the 100 hosts in turn: 10000 routines make 100 on each.
    for (int i = 0; i < count; ++i)
        startRoutine(*hosts[static_cast<size_t>(i % 100)], hosts[static_cast<size_t>(i % 100)]->loop());
    Routines& routines = engine.service<Routines>();
    int frame = 0;
    for (auto _ : state) {
        // Only the routine stage: the frame around it is measured by the behaviour benchmark.
        engine.time().frameCount = ++frame;
        routines.onStage(Stage::Routines);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Resume10kWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_Resume10kTimeWaits(benchmark::State& state) {
    struct Timer : Cloneable<Timer, Behaviour> {
        Routine loop() {
            for (;;)
                co_await WaitSeconds{0.0f};
        }
    };
    Engine engine;
    Timer& host = engine.scene().createObject("h").addComponent<Timer>();
    for (int i = 0; i < 10000; ++i)
        startRoutine(host, host.loop());
    Routines& routines = engine.service<Routines>();
    int frame = 0;
    for (auto _ : state) {
        engine.time().frameCount = ++frame;
        // No engine frame runs here to move the time on, so it is stepped by hand, 16 ms a pass.
        engine.time().time += 0.016f;
        routines.onStage(Stage::Routines);
    }
}
BENCHMARK(BM_Resume10kTimeWaits)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
