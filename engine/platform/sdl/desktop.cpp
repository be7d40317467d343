#include "engine/platform/sdl/desktop.h"

#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"
#include "engine/input/input_service.h"
#include "engine/platform/pacing/battery_saver.h"
#include "engine/platform/pacing/frame_pacer.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

Image readWindow(glm::ivec2 size) {
    Image img(size.x, size.y, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    img.flipVertically();
    for (std::size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255; // the window is opaque
    return img;
}

// The insets in drawable pixels: window points times the high-DPI factor.
UiInsets toPixels(const UiInsets& points, const SdlWindow& window) {
    const glm::ivec2 win = window.windowSize(), px = window.drawableSize();
    const float sx = win.x > 0 ? static_cast<float>(px.x) / static_cast<float>(win.x) : 1.0f;
    const float sy = win.y > 0 ? static_cast<float>(px.y) / static_cast<float>(win.y) : 1.0f;
    return {points.left * sx, points.top * sy, points.right * sx, points.bottom * sy};
}

bool touched(const InputState& input) {
    return !input.events().empty() || !input.pointers().empty();
}

} // namespace

int runDesktop(Engine& engine, const DesktopOptions& options, std::string* error) {
    std::string why;
    auto window = SdlWindow::create(options.window, &why);
    if (!window) {
        if (error) *error = why;
        return 1;
    }
    auto renderer = Renderer::create(&why);
    if (!renderer) {
        if (error) *error = why;
        return 1;
    }
    auto& render = engine.service<RenderService>();
    auto& input = engine.service<InputService>();
    render.setRenderer(renderer.get());
    render.setTarget(nullptr);
    render.setDrawEachFrame(true);
    auto* clock = dynamic_cast<PausableClock*>(&engine.clock());
    FramePacer pacer(engine.time().targetFrameRate);
    BatterySaver saver;
    SteadyClock wall;
    bool shotTaken = options.screenshotPath.empty();
    using Pause = Engine::PauseReason;
    std::string shotError;

    while (!engine.quitRequested()) {
        if (!window->pollEvents(input.state())) break;
        const glm::ivec2 size = window->drawableSize();
        // Events that arrive while paused (letting go of everything on focus loss) wait in the
        // input state for the next frame.
        auto& ui = engine.service<UiSystem>();
        ui.setScreen(Vec2(size), toPixels(options.safeArea, *window));
        render.setScreenSize(size);
        // The speakers go quiet with the clock, and go on where they were.
        if (auto* audio = engine.findService<AudioService>()) audio->mixer().setPaused(window->paused());
        if (window->paused()) {
            // A recorded session (on a virtual clock) only waits: a paused frame is one a replay
            // would not step the same way.
            if (!engine.pausedFor(Pause::Window) && !engine.virtualClock()) {
                // One paused frame shows the player that the game waits for them.
                engine.setPaused(Pause::Window, true);
                engine.frame();
                window->swap();
            }
            if (clock) clock->pause();
            window->waitForEvent(100);
            pacer.restart();
            continue;
        }
        if (clock) clock->resume();
        engine.setPaused(Pause::Window, false);
        // On a virtual clock (a recorded session) every frame is one whole frame of the target
        // rate, the very steps a headless run takes, whatever the wall clock did meanwhile.
        if (VirtualClock* virtualClock = engine.virtualClock()) {
            const int fps = engine.time().targetFrameRate;
            virtualClock->advance(1.0 / (fps > 0 ? fps : 60));
        }
        engine.frame();
        if (!shotTaken && wall.now() >= options.screenshotAfter) {
            shotTaken = true;
            std::string err;
            if (!writePng(readWindow(window->drawableSize()), options.screenshotPath, &err)) {
                log::error(err);
                shotError = err;
            }
            if (options.quitAfterScreenshot) break;
        }
        window->swap();
        if (options.batterySaver) {
            const bool wasSlow = saver.slow();
            saver.frame(viewSignature(render.lastDrawList()), touched(input.state()), wall.now());
            if (saver.slow() != wasSlow)
                log::info(saver.slow() ? "battery saver: the view stands still, " +
                                             std::to_string(BatterySaver::kSlowFrameRate) + " frames a second"
                                       : std::string("battery saver: back to the game's frame rate"));
        }
        pacer.setTarget(saver.frameRate(engine.time().targetFrameRate));
        pacer.wait();
    }
    render.setRenderer(nullptr);
    // A picture that was asked for and not written is a failed run, not a quiet one.
    if (!shotError.empty()) {
        if (error) *error = shotError;
        return 1;
    }
    return 0;
}

} // namespace eng
