// Scrap Town's executable: the desktop game, or a headless run with --headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game/demo_scene.h"
#include "app/game/options.h"
#include "engine/core/log.h"
#include "engine/platform/headless/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parseOptions(args);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "scraptown: %s\n%s", err->c_str(), app::usage());
        return 2;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    if (options.help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }

    eng::EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    eng::Engine engine(std::move(engineOptions));
    app::DemoStats stats;
    app::registerDemoScene(engine, stats);
    if (auto err = engine.loadSceneNow(0)) {
        std::fprintf(stderr, "scraptown: %s\n", err->c_str());
        return 1;
    }
    eng::HeadlessRunner runner(engine);
    runner.stepSeconds(options.seconds.value_or(5.0));
    if (!engine.fatalError().empty()) {
        std::fprintf(stderr, "scraptown: %s\n", engine.fatalError().c_str());
        return 1;
    }
    std::printf("demo: %d frames, %.2f s simulated, %d crates dropped, spinner at %.1f degrees, %zu objects\n",
                runner.frames(), runner.elapsed(), stats.cratesDropped, stats.spinnerAngle,
                engine.scene().objectCount());
    return 0;
}
