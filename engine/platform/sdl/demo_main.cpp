// The renderer's demo town in a window (or, with --screenshot and no display, offscreen).
//   render_demo [--screenshot PATH] [--seconds N] [--headless]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/render/font.h"
#include "engine/render/render_demo.h"
#include "engine/render/render_service.h"
#include "engine/scene/engine.h"

namespace {

// A money counter and a joystick ring, to show the 2D layer over the town.
void addHud(eng::Engine& engine, eng::Font* font) {
    // The lambda keeps the raw font pointer, so the font must outlive the contributor. In main the
    // font is declared before the engine and is therefore destroyed after it.
    engine.service<eng::RenderService>().addContributor([font](eng::DrawList& list, eng::Vec2 screen) {
        eng::UiLayer& hud = list.screen();
        eng::UiQuad panel;
        panel.rect = {screen.x - 230, 30, 200, 64};
        panel.color = {0, 0, 0, 0.35f};
        panel.shape = eng::ImageShape::Rounded;
        // Half the panel's height of 64, which makes its ends semicircles.
        panel.cornerRadius = 32;
        hud.add(panel);
        eng::UiQuad coin;
        // Inset by 8 from the panel's left, top and bottom: 230 - 222, 38 - 30, and 8 + 48 + 8 =
        // 64.
        coin.rect = {screen.x - 222, 38, 48, 48};
        coin.color = {1, 0.82f, 0.2f, 1};
        coin.shape = eng::ImageShape::Ellipse;
        hud.add(coin);
        if (font) {
            eng::TextStyle style;
            style.size = 36;
            style.align = eng::TextAlign::Right;
            style.vAlign = eng::TextVAlign::Middle;
            style.outlineWidth = 2;
            style.outlineColor = {0.1f, 0.1f, 0.1f, 1};
            // The text box starts 4 after the coin's right edge (174 against 170 from the screen
            // edge) and ends 20 inside the panel.
            hud.text(*font, "1250", {screen.x - 170, 30, 120, 64}, style);
        }
        eng::UiQuad ring;
        ring.rect = {screen.x * 0.5f - 90, screen.y - 260, 180, 180};
        ring.color = {1, 1, 1, 0.35f};
        ring.shape = eng::ImageShape::Ellipse;
        hud.add(ring);
        eng::UiQuad knob = ring;
        // Shares the ring's centre, 170 above the bottom: 260 - 90 for the ring and 205 - 35 here.
        // The shape comes from the copy.
        knob.rect = {screen.x * 0.5f - 35, screen.y - 205, 70, 70};
        knob.color = {1, 1, 1, 0.85f};
        hud.add(knob);
    });
}

} // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    double seconds = 1.0;
    // Without an X11 or Wayland display in the environment, offscreen mode is chosen even if the
    // flag is absent.
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value fails this test and ends in the usage message.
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
    auto font = eng::Font::loadDefault(&error);
    // A missing font is only a warning; the counter is then drawn without its number.
    if (!font) eng::log::warning(error);

    eng::EngineOptions options;
    // A window needs real time that can be paused. The headless path keeps the default virtual
    // clock, which the loop below advances by hand.
    if (!headless) options.clock = std::make_unique<eng::PausableClock>();
    eng::Engine engine(std::move(options));
    eng::registerRenderDemoScene(engine, 0);
    if (auto err = engine.loadSceneNow(0)) {
        std::fprintf(stderr, "render_demo: %s\n", err->c_str());
        return 1;
    }
    addHud(engine, font ? &*font : nullptr);

    if (headless) {
        if (screenshot.empty()) {
            std::fprintf(stderr, "render_demo: no display; give --screenshot PATH for a picture\n");
            return 2;
        }
        // Declared after the engine, so it is destroyed first and can still detach itself from the
        // render service.
        auto view = eng::OffscreenView::create(engine, 540, 960, &error);
        if (!view) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 1;
        }
        // The view has switched off drawing in each frame, so this loop only advances the game and
        // the scene is drawn once, by the screenshot.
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
    // Without a path no screenshot is due, so the window stays open until it is closed or the
    // engine quits, and the seconds have no effect.
    desktop.quitAfterScreenshot = !screenshot.empty();
    if (eng::runDesktop(engine, desktop, &error) != 0) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
