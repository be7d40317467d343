#pragma once
// The town scene from content/, loaded headless on a memory save, for the benchmarks that time
// its frames. Put the save's keys into `store` before load(); the save stays bound until the
// town is gone.
//
//   BenchTown town;
//   town.store.setInt(game::TutorialController::kStepKey, 8);
//   if (!town.load(state)) return;
//   for (auto _ : state) town.runner.stepFrame();

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "game/core/save_system_manager.h"

class BenchTown {
public:
    BenchTown() = default;
    BenchTown(const BenchTown&) = delete;
    BenchTown& operator=(const BenchTown&) = delete;
    ~BenchTown() { game::SaveSystemManager::Bind(nullptr); }

    // False, with the benchmark skipped and the reason given, when the town does not load.
    bool load(benchmark::State& state) {
        app::GameBoot boot;
        boot.store = &store;
        const std::string sceneList = (std::filesystem::path(app::contentFolder()) / "scenes.json").string();
        boot.sceneList = sceneList.c_str();
        boot.gameFont = false; // as the figures in bench/baselines/ were taken
        if (auto err = app::bootGame(engine, boot)) {
            state.SkipWithError(err->c_str());
            return false;
        }
        if (auto err = engine.loadSceneNow(1)) {
            state.SkipWithError(err->c_str());
            return false;
        }
        return true;
    }

private:
    // Types are registered before the engine is made.
    struct Quiet {
        Quiet() {
            eng::log::setStderrEnabled(false);
            app::registerAllTypes();
        }
    } quiet_;

public:
    eng::MemoryStore store;
    eng::Engine engine;
    eng::HeadlessRunner runner{engine};
};
