// One headless frame of the town in free play with heavy traffic: 40 cars wandering the roads and
// a column of 10 wrecks wobbling on the truck while a thumb steers the truck round in circles.
// Each wobbling wreck starts a tween every physics step, so the frame must stay cheap and must
// not touch the heap once the traffic has settled; the allocations are counted here.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/common/town_bench.h"
#include "engine/input/input_service.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/ui/ui_system.h"
#include "game/core/devices.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/wobblinger.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

// Every heap allocation of the program, counted. The replacements pair malloc with free
// themselves, which the compiler cannot see through.
static std::atomic<long long> gAllocations{0};
// With SCRAP_ALLOC_TRACE set, where the first allocations of the timed frames come from.
static bool gTrace = false;
static void* gTraceFrames[4096][14];
static int gTraceDepth[4096];
static std::atomic<int> gTraced{0};
static void traceAllocation() {
    if (!gTrace) return;
    int n = gTraced.fetch_add(1);
    if (n >= 4096) return;
    gTrace = false;
    gTraceDepth[n] = backtrace(gTraceFrames[n], 14);
    gTrace = true;
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kWanderingCars = 40;
constexpr int kStackedWrecks = 10;

int wanderingCars(eng::Scene& scene) {
    int n = 0;
    for (game::Car* car : scene.findAll<game::Car>())
        if (car->object().activeInHierarchy() && !car->destroyed && !car->onTruck && car->carWandering &&
            car->carWandering->enabled() && car->object().getComponent<eng::NavAgent>())
            ++n;
    return n;
}

// A thumb held on the joystick, its push turning slowly round: the truck drives in a circle.
struct CirclingThumb {
    eng::InputService& input;
    float angle = 0;
    void press() { input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, {540, 1500}}); }
    void step(float dt) {
        angle -= 2.4f * dt;
        input.apply(eng::PointerEvent{
            1, eng::PointerPhase::Move, {540 + 140 * std::cos(angle), 1500 - 140 * std::sin(angle)}});
    }
};

} // namespace

// state.range(0): 1 for a thumb circling on the joystick, 0 for no input at all (the truck parked),
// which leaves out what the UI's input handling costs.
static void BM_TrafficFrame(benchmark::State& state) {
    const bool steering = state.range(0) != 0;
    BenchTown town;
    town.store.setInt(game::TutorialController::kStepKey, 8); // free play: the town's traffic is out
    town.store.setInt("carMaxCapacity", kStackedWrecks + 2);
    if (!town.load(state)) return;
    eng::Engine& engine = town.engine;
    eng::HeadlessRunner& runner = town.runner;
    eng::UiSystem& ui = engine.service<eng::UiSystem>();
    ui.setScreen({1080, 1920});
    runner.stepSeconds(1.0);

    // More cars from the spawners' own templates, on road points picked at random.
    std::vector<eng::Object*> prefabs;
    for (game::CarSpawner* s : engine.scene().findAll<game::CarSpawner>())
        if (s->carPrefab) prefabs.push_back(s->carPrefab.get());
    if (prefabs.empty()) {
        state.SkipWithError("the town has no car spawner");
        return;
    }
    eng::NavWorld& nav = engine.service<eng::NavWorld>();
    eng::Random& random = engine.random();
    auto addCar = [&](std::size_t k) -> game::Car* {
        for (int tries = 0; tries < 50; ++tries) {
            const eng::Vec3 p(random.range(-70, 70), 0, random.range(-20, 108));
            if (std::abs(p.x) < 30 && p.z < 24) continue; // not in the base, where the truck circles
            if (auto hit = nav.samplePosition(p, 3, 1)) {
                eng::Object& car = engine.scene().instantiate(*prefabs[k % prefabs.size()], hit->position,
                                                              eng::Quat(1, 0, 0, 0));
                return car.getComponent<game::Car>();
            }
        }
        return nullptr;
    };
    // The wrecks: cars burst as after their last ram, then taken by the magnet's own call.
    std::vector<game::Car*> wrecks;
    for (int i = 0; i < kStackedWrecks; ++i)
        if (game::Car* c = addCar(i)) wrecks.push_back(c);
    runner.stepFrame();
    for (game::Car* c : wrecks) {
        c->damageIndex = 2;
        c->carDamageStage[2]->setActive(true);
        c->health = 0;
    }
    runner.stepSeconds(1.5);
    for (game::Car* c : wrecks) {
        c->GoToPlayer();
        runner.stepSeconds(0.1);
    }
    for (int i = 0; wanderingCars(engine.scene()) < kWanderingCars && i < 100; ++i)
        addCar(i);
    game::TruckController* truck0 = game::TruckController::instance.get();

    // Let the cars set off and the column start wobbling, then play on for two minutes so every
    // pool and list has grown to its working size (the physics grid meets new cells for a while).
    // The truck circles in the middle of the base, where no car drives.
    if (truck0) truck0->transform().setPosition(eng::Vec3(0, 0, 0));
    CirclingThumb thumb{engine.service<eng::InputService>()};
    if (steering) thumb.press();
    for (int i = 0; i < 120 * 60; ++i) {
        if (steering) thumb.step(static_cast<float>(runner.frameSeconds()));
        runner.stepFrame();
    }
    game::TruckController* truck = game::TruckController::instance.get();
    const int stacked = truck ? truck->carStacker->transform().childCount() : 0;
    int wobbling = 0;
    if (truck)
        for (int i = 0; i < stacked; ++i)
            if (auto* w = truck->carStacker->transform().child(i).object().getComponent<game::Wobblinger>();
                w && w->enabled())
                ++wobbling;

    const bool trace = std::getenv("SCRAP_ALLOC_TRACE") != nullptr;
    if (trace) {
        void* warm[4];
        backtrace(warm, 4);
    }
    const long long before = gAllocations.load();
    long long frames = 0;
    gTrace = trace;
    for (auto _ : state) {
        if (steering) thumb.step(static_cast<float>(runner.frameSeconds()));
        runner.stepFrame();
        ++frames;
    }
    gTrace = false;
    const long long allocations = gAllocations.load() - before;
    for (int i = 0; trace && i < std::min(4096, gTraced.load()); ++i) {
        std::fprintf(stderr, "allocation %d\n", i);
        backtrace_symbols_fd(gTraceFrames[i], gTraceDepth[i], 2);
    }

    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
    state.counters["cars_wandering"] = wanderingCars(engine.scene());
    state.counters["wrecks_stacked"] = stacked;
    state.counters["wrecks_wobbling"] = wobbling;
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
}
BENCHMARK(BM_TrafficFrame)->ArgName("steering")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
