// One headless frame of the town in free play with the exchange at work: 300 money items lie on
// the cash place (laid out every frame) while a column of wrecks is taken in at the intake and
// pressed one by one, each paying one more item. The town's traffic is parked so that the frame
// shows what the economy costs; the run with no cash and no press is the town's own share.
#include <benchmark/benchmark.h>

#include "bench/common/town_bench.h"
#include "engine/anim/animator.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

namespace {

constexpr int kCashItems = 300;
constexpr int kWrecks = 40;

} // namespace

// state.range(0): 1 for the cash place full and the press running, 0 for the same town idle.
static void BM_EconomyFrame(benchmark::State& state) {
    const bool working = state.range(0) != 0;
    BenchTown town;
    town.store.setInt(game::TutorialController::kStepKey, 8);
    town.store.setInt("ExchangeconstructionHaveItems", 50); // the exchange stands
    town.store.setInt("carMaxCapacity", kWrecks);
    if (!town.load(state)) return;
    eng::Engine& engine = town.engine;
    eng::HeadlessRunner& runner = town.runner;
    engine.service<eng::UiSystem>().setScreen({1080, 1920});
    runner.stepSeconds(0.5);
    if (game::GameController::instance->resourceCars)
        game::GameController::instance->resourceCars->setActive(false);
    game::TruckController& truck = *game::TruckController::instance;
    eng::Object* cash = engine.scene().find("CashStack");
    eng::Object* intake = engine.scene().find("Intake");
    if (!cash || !intake) {
        state.SkipWithError("the exchange is not standing");
        return;
    }
    if (working) {
        const eng::Object* money = game::GameController::instance->moneyPrefab.get();
        for (int i = 0; i < kCashItems; ++i)
            engine.scene().instantiate(*money, &cash->transform());
        for (int i = 0; i < kWrecks; ++i) {
            eng::Object& w = engine.scene().createObject("Wreck", &truck.carStacker->transform());
            w.transform().setLocalPosition(eng::Vec3(0, 1.1f * static_cast<float>(i), 0));
            game::Car& c = w.addComponent<game::Car>();
            c.setEnabled(false);
            c.carValue = 1;
            c.materialType = game::GameController::MaterialTypes::Car;
            game::GameManager::instance->playerCarAmount++;
        }
        truck.transform().setPosition(intake->transform().position());
    }
    // The items settle into their slots and the press gets going.
    runner.stepSeconds(6);

    long long frames = 0;
    for (auto _ : state) {
        runner.stepFrame();
        ++frames;
    }
    eng::Animator* press = nullptr;
    if (eng::Object* building = engine.scene().find("ExchangeBuilding"))
        press = building->getComponent<eng::Animator>();
    state.counters["cash_items"] = cash->transform().childCount();
    state.counters["wrecks_left"] = truck.carStacker->transform().childCount();
    state.counters["pressing"] = press && press->getBool("Press") ? 1 : 0;
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
}
// Fixed iterations: about ten seconds of play, so the column lasts through the timed frames.
BENCHMARK(BM_EconomyFrame)
    ->ArgName("working")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
