// Draws the web app's home-screen icons from the game itself: the start-up screen's turning
// island with the truck, without its titles, as square PNGs.
//   web_icons OUT_DIR        writes icon-192.png and icon-512.png
// The icons are committed under web/; run this again when the start-up screen changes, then
// cut them to a palette, which no eye tells apart here and which keeps both within the
// download's budget of 40 kB (web_budget checks it):
//   pngquant --quality 70-95 --speed 1 --strip -f --ext .png web/icon-*.png
#include <cstdio>
#include <string>

#include "app/boot/boot.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "game/core/save_system_manager.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_icons OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    for (int size : {192, 512}) {
        eng::MemoryStore store;
        eng::Engine engine;
        app::GameBoot boot;
        boot.store = &store;
        boot.sceneList = SCRAP_SOURCE_CONTENT_DIR "/scenes.json";
        if (auto err = app::bootGame(engine, boot))
            return std::fprintf(stderr, "web_icons: %s\n", err->c_str()), 1;
        if (auto err = engine.loadSceneNow(0))
            return std::fprintf(stderr, "web_icons: %s\n", err->c_str()), 1;
        if (auto* canvas = engine.scene().find("Canvas")) canvas->setActive(false);
        std::string error;
        auto view = eng::OffscreenView::create(engine, size, size, &error);
        if (!view) return std::fprintf(stderr, "web_icons: %s\n", error.c_str()), 1;
        eng::HeadlessRunner runner(engine);
        runner.stepSeconds(0.5); // before the start-up screen moves on
        const std::string path = out + "/icon-" + std::to_string(size) + ".png";
        if (!view->saveScreenshot(path, &error))
            return std::fprintf(stderr, "web_icons: %s\n", error.c_str()), 1;
        game::SaveSystemManager::Bind(nullptr);
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
