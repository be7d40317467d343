// The same headless game run natively and as wasm under node, to compare their speed:
//   scraptown_sim CONTENT_DIR SECONDS [SEED]
// plays the game scene for SECONDS of virtual time on a store in memory, a thumb on the
// joystick turning slowly round so the truck drives, rams and collects; then prints the
// frames, the money and the wall time the run took.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/demo/demo_mover.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/render/scene/font_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_list.h"
#include "engine/store/memory_store.h"
#include "engine/types/engine_types.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/register.h"
#include "game/truck/truck_controller.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scraptown_sim CONTENT_DIR SECONDS [SEED]\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    eng::EngineOptions options;
    if (argc > 3) options.seed = static_cast<std::uint64_t>(std::strtoull(argv[3], nullptr, 10));
    eng::Engine engine(std::move(options));
    eng::registerEngineTypes();
    game::registerGameTypes();
    app::registerDemoTypes();
    eng::SceneListResult list = eng::loadSceneList(std::string(argv[1]) + "/scenes.json");
    if (!list.list) {
        std::fprintf(stderr, "scraptown_sim: %s\n", list.error.c_str());
        return 1;
    }
    eng::registerScenes(engine, *list.list);
    eng::MemoryStore store;
    game::SaveSystemManager::Bind(&store);
    eng::useGameFontForUi(engine);
    if (auto err = engine.loadSceneNow(1)) {
        std::fprintf(stderr, "scraptown_sim: %s\n", err->c_str());
        return 1;
    }
    eng::HeadlessRunner runner(engine);
    const auto start = std::chrono::steady_clock::now();
    eng::InputState& input = engine.service<eng::InputService>().state();
    const eng::Vec2 centre{540, 1500}; // the lower screen, where the stick appears
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, centre});
    while (runner.elapsed() < seconds) {
        const double a = runner.elapsed() * 0.8;
        input.apply(eng::PointerEvent{1, eng::PointerPhase::Move,
                                      centre + 150.0f * eng::Vec2(std::cos(a), std::sin(a))});
        runner.stepFrame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int money = game::GameManager::instance ? game::GameManager::instance->playerMoneyAmount : 0;
    eng::Vec3 truck{0};
    if (game::TruckController::instance) truck = game::TruckController::instance->object().transform().position();
    std::printf("frames %d, money %d, truck at (%.1f, %.1f), wall %.3f s\n", runner.frames(), money, truck.x, truck.z,
                wall);
    game::SaveSystemManager::Bind(nullptr);
    return engine.fatalError().empty() ? 0 : 1;
}
