// One headless frame of the whole town late in a game: every site paid (both expansions' houses and
// house lots up, both littered districts open and full of piles), 40 cars wandering the roads,
// 300 money items waiting on the cash place, and a thumb on the joystick driving the truck round.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/common/town_bench.h"
#include "engine/input/input_service.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_controller.h"
#include "game/economy/cash_place.h"
#include "game/economy/construction.h"
#include "game/traffic/car.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/garbage.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

namespace {

constexpr int kCars = 40;
constexpr int kMoneyItems = 300;

// Every site of the town, hidden ones included, and the saved amount that says it is paid.
std::vector<std::pair<std::string, int>> sitePrices(benchmark::State& state) {
    BenchTown probe;
    std::vector<std::pair<std::string, int>> out;
    if (!probe.load(state)) return out;
    probe.runner.stepFrame();
    std::vector<eng::Transform*> todo(probe.engine.scene().roots().begin(),
                                      probe.engine.scene().roots().end());
    while (!todo.empty()) {
        eng::Transform* t = todo.back();
        todo.pop_back();
        if (const auto* site = t->object().getComponent<game::Construction>(); site && t->parent())
            out.emplace_back(t->parent()->object().name() + "constructionHaveItems", site->constructionPrice);
        for (eng::Transform* c : t->children())
            todo.push_back(c);
    }
    return out;
}

int wanderingCars(eng::Scene& scene) {
    int n = 0;
    for (game::Car* car : scene.findAll<game::Car>())
        if (!car->destroyed && !car->onTruck && car->carWandering && car->carWandering->enabled()) ++n;
    return n;
}

int piles(eng::Scene& scene) {
    int n = 0;
    for (game::GarbagePlace* place : scene.findAll<game::GarbagePlace>())
        n += place->transform().childCount();
    return n;
}

} // namespace

static void BM_TownFrame(benchmark::State& state) {
    const std::vector<std::pair<std::string, int>> prices = sitePrices(state);
    BenchTown town;
    town.store.setInt(game::TutorialController::kStepKey, 8);
    for (const auto& [key, price] : prices)
        town.store.setInt(key, price);
    if (!town.load(state)) return;
    eng::Engine& engine = town.engine;
    eng::HeadlessRunner& runner = town.runner;
    engine.service<eng::UiSystem>().setScreen({1080, 1920});
    runner.stepSeconds(6); // piles laid out, houses risen, the tours over

    // Cars from the spawners' own templates on road points picked at random, up to 40.
    std::vector<eng::Object*> prefabs;
    for (game::CarSpawner* s : engine.scene().findAll<game::CarSpawner>())
        if (s->carPrefab) prefabs.push_back(s->carPrefab.get());
    if (prefabs.empty()) {
        state.SkipWithError("the town has no car spawner");
        return;
    }
    eng::NavWorld& nav = engine.service<eng::NavWorld>();
    eng::Random& random = engine.random();
    for (int i = 0; wanderingCars(engine.scene()) < kCars && i < 200; ++i) {
        const eng::Vec3 p(random.range(-70, 70), 0, random.range(-20, 108));
        if (std::abs(p.x) < 30 && p.z < 24) continue; // not in the base, where the truck circles
        if (auto hit = nav.samplePosition(p, 3, 1))
            engine.scene().instantiate(*prefabs[i % prefabs.size()], hit->position, eng::Quat(1, 0, 0, 0));
    }
    // The money on the cash place, laid out by the place every frame.
    game::CashPlace* cash = engine.scene().findFirst<game::CashPlace>();
    eng::Object* money =
        game::GameController::instance ? game::GameController::instance->moneyPrefab.get() : nullptr;
    if (!cash || !cash->moneyCollector || !money) {
        state.SkipWithError("the town has no cash place or money item");
        return;
    }
    for (int i = 0; i < kMoneyItems; ++i)
        engine.scene().instantiate(*money, &cash->moneyCollector->transform());

    // The truck circles in the middle of the base, where no car drives and no money lies.
    game::TruckController* truck = game::TruckController::instance.get();
    if (truck) truck->transform().setPosition(eng::Vec3(0, 0, 0));
    eng::InputService& input = engine.service<eng::InputService>();
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, {540, 1500}});
    float angle = 0;
    auto steer = [&] {
        angle -= 2.4f * static_cast<float>(runner.frameSeconds());
        input.apply(eng::PointerEvent{
            1, eng::PointerPhase::Move, {540 + 140 * std::cos(angle), 1500 - 140 * std::sin(angle)}});
    };
    for (int i = 0; i < 20 * 60; ++i) {
        steer();
        runner.stepFrame();
    }
    for (auto _ : state) {
        steer();
        runner.stepFrame();
    }
    state.counters["cars"] = wanderingCars(engine.scene());
    state.counters["money"] = cash->moneyCollector->transform().childCount();
    state.counters["piles"] = piles(engine.scene());
    state.counters["level"] =
        game::GameController::instance ? game::GameController::instance->levelIndex : -1;
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
