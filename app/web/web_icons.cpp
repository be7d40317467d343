// Draws the web app's home-screen icons from the game itself: the start-up screen's turning
// island with the truck, without its titles, as square PNGs.
//   web_icons OUT_DIR        writes icon-192.png and icon-512.png
// The icons are committed under web/; run this again when the start-up screen changes, then
// cut them to a palette, which no eye tells apart here and which keeps both within the
// download's budget of 40 kB (web_budget checks it):
//   pngquant --quality 70-95 --speed 1 --strip -f --ext .png web/icon-*.png
#include <cstdio>
#include <string>

#include "app/demo/demo_mover.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/platform/headless/runner.h"
#include "engine/render/scene/font_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_list.h"
#include "engine/store/memory_store.h"
#include "engine/types/engine_types.h"
#include "game/core/save_system_manager.h"
#include "game/register.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_icons OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    for (int size : {192, 512}) {
        eng::Engine engine;
        eng::registerEngineTypes();
        game::registerGameTypes();
        app::registerDemoTypes();
        eng::SceneListResult list = eng::loadSceneList(std::string(SCRAP_SOURCE_CONTENT_DIR) + "/scenes.json");
        if (!list.list) return std::fprintf(stderr, "web_icons: %s\n", list.error.c_str()), 1;
        eng::registerScenes(engine, *list.list);
        eng::MemoryStore store;
        game::SaveSystemManager::Bind(&store);
        eng::useGameFontForUi(engine);
        if (auto err = engine.loadSceneNow(0)) return std::fprintf(stderr, "web_icons: %s\n", err->c_str()), 1;
        if (auto* canvas = engine.scene().find("Canvas")) canvas->setActive(false);
        std::string error;
        auto view = eng::OffscreenView::create(engine, size, size, &error);
        if (!view) return std::fprintf(stderr, "web_icons: %s\n", error.c_str()), 1;
        eng::HeadlessRunner runner(engine);
        runner.stepSeconds(0.5); // before the start-up screen moves on
        const std::string path = out + "/icon-" + std::to_string(size) + ".png";
        if (!view->saveScreenshot(path, &error)) return std::fprintf(stderr, "web_icons: %s\n", error.c_str()), 1;
        game::SaveSystemManager::Bind(nullptr);
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
