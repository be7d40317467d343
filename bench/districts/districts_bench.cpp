// One headless frame of the town in free play with both expansions built: district B's houses
// stand and the littered district lies under three full garbage places (the town's two and a
// third laid out the same way), about 210 resting piles. The town's traffic is parked so that the
// frame shows what the districts cost; the run with the places swept is the town's own share.
#include <benchmark/benchmark.h>

#include "bench/common/town_bench.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_controller.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/tutorial_controller.h"

namespace {

int piles(const eng::Object* place) {
    return place ? static_cast<int>(place->transform().childCount()) : 0;
}

} // namespace

// state.range(0): 1 for the three places full, 0 for them swept.
static void BM_DistrictsFrame(benchmark::State& state) {
    const bool littered = state.range(0) != 0;
    BenchTown town;
    town.store.setInt(game::TutorialController::kStepKey, 8);
    town.store.setInt("ExchangeconstructionHaveItems", 50);
    town.store.setInt("ExpansionLot1constructionHaveItems", 850);
    town.store.setInt("ExpansionLot2constructionHaveItems", 1800);
    if (!town.load(state)) return;
    eng::Engine& engine = town.engine;
    eng::HeadlessRunner& runner = town.runner;
    engine.service<eng::UiSystem>().setScreen({1080, 1920});
    runner.stepFrame();
    if (game::GameController::instance->resourceCars)
        game::GameController::instance->resourceCars->setActive(false);
    eng::Object* district = engine.scene().find("DistrictC");
    game::UbaniCleaner* cleaner = district ? district->getComponent<game::UbaniCleaner>() : nullptr;
    if (!cleaner || !cleaner->garbagePlace || !cleaner->garbagePlace1) {
        state.SkipWithError("the town has no littered district");
        return;
    }
    // A third place beside the town's two, filled from the same pile template.
    eng::Object& ground = engine.scene().instantiate(cleaner->garbagePlace->transform().parent()->object(),
                                                     &district->transform());
    ground.transform().setLocalPosition(eng::Vec3(0, 0, 0));
    eng::Object* third = &ground.transform().child(1).object();
    cleaner->garbagePlace2 = eng::Ref<eng::Object>(third);
    // The places lay out their piles (one every 0.05 s) and the houses rise.
    runner.stepSeconds(6);
    eng::Object* places[] = {cleaner->garbagePlace.get(), cleaner->garbagePlace1.get(), third};
    if (!littered)
        for (eng::Object* place : places)
            for (eng::Transform* pile : place->transform().children())
                engine.scene().destroy(pile->object());
    runner.stepSeconds(0.5);

    for (auto _ : state)
        runner.stepFrame();
    state.counters["piles"] = piles(places[0]) + piles(places[1]) + piles(places[2]);
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
}
BENCHMARK(BM_DistrictsFrame)
    ->ArgName("littered")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
