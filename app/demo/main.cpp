// The renderer's demo town in a window (or, with --screenshot and no display, offscreen).
//   render_demo [--screenshot PATH] [--seconds N] [--headless]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/demo/render_demo.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/scene/engine.h"

int main(int argc, char** argv) {
    std::string screenshot;
    double seconds = 1.0;
    // With neither variable set the run goes offscreen by itself; --headless forces the same on a
    // machine that has a display.
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --screenshot falls through to the usage text.
        if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--headless") {
            headless = true;
        } else {
            std::fprintf(stderr, "usage: render_demo [--screenshot PATH] [--seconds N] [--headless]\n");
            return 2;
        }
    }
    std::string error;
    eng::EngineOptions options;
    // Only the window gets a clock of its own. Headless runs keep the engine's default one, which
    // the loop below moves by hand through virtualClock().
    if (!headless) options.clock = std::make_unique<eng::PausableClock>();
    eng::Engine engine(std::move(options));
    app::registerRenderDemoScene(engine, 0);
    if (auto err = engine.loadSceneNow(0)) {
        std::fprintf(stderr, "render_demo: %s\n", err->c_str());
        return 1;
    }

    if (headless) {
        if (screenshot.empty()) {
            std::fprintf(stderr, "render_demo: no display; give --screenshot PATH for a picture\n");
            return 2;
        }
        auto view = eng::OffscreenView::create(engine, 540, 960, &error);
        if (!view) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 1;
        }
        // Each pass advances the clock by exactly one target frame, so the picture does not depend
        // on how fast the machine draws: at a target of 60, one second is about 60 frames.
        const double frame = 1.0 / engine.time().targetFrameRate;
        for (double t = 0; t < seconds; t += frame) {
            engine.virtualClock()->advance(frame);
            engine.frame();
        }
        if (!view->saveScreenshot(screenshot, &error)) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    eng::DesktopOptions desktop;
    desktop.screenshotPath = screenshot;
    desktop.screenshotAfter = seconds;
    // Without a picture to take, the window stays open and the seconds do not end the run.
    desktop.quitAfterScreenshot = !screenshot.empty();
    if (eng::runDesktop(engine, desktop, &error) != 0) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
