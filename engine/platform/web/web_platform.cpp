#include "engine/platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"
#include "engine/input/input_service.h"
#include "engine/platform/web/web_audio.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/display.h"
#include "engine/scene/engine.h"
#include "engine/scene/locale.h"
#include "engine/scene/motion.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

// 1 when the browser asks for less motion, 0 when it does not, -1 when it cannot tell.
// clang-format off
EM_JS(int, scrap_prefers_reduced_motion, (), {
    try {
        if (typeof window === "undefined" || typeof window.matchMedia !== "function") return -1;
        const query = window.matchMedia("(prefers-reduced-motion)");
        if (!query || query.media === "not all") return -1; // a browser that does not know the feature
        return window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
    } catch (e) {
        return -1;
    }
});
// clang-format on

// The browser's language tag ("pt-BR"), or null when it gives none; the caller frees it.
// clang-format off
EM_JS(char*, scrap_browser_language, (), {
    try {
        var tag = typeof navigator !== "undefined" && navigator.language;
        if (typeof tag !== "string" || tag.length === 0) return 0;
        var size = lengthBytesUTF8(tag) + 1;
        var buf = _malloc(size);
        stringToUTF8(tag, buf, size);
        return buf;
    } catch (e) {
        return 0;
    }
});
// clang-format on

} // namespace

WebPlatform::WebPlatform(Engine& engine, WebPlatformOptions options)
    : engine_(engine), options_(std::move(options)) {}

std::unique_ptr<WebPlatform> WebPlatform::create(Engine& engine, WebPlatformOptions options,
                                                 std::string* error) {
    std::unique_ptr<WebPlatform> p(new WebPlatform(engine, std::move(options)));
    std::string why;
    p->canvas_ = WebCanvas::create(engine.service<InputService>().state(), p->options_.canvas, &why);
    if (!p->canvas_) {
        if (error) *error = why;
        return nullptr;
    }
    if (!p->attachRenderer()) {
        if (error) *error = "no renderer on this browser's WebGL2";
        return nullptr;
    }
    p->clock_ = dynamic_cast<PausableClock*>(&engine.clock());
    if (const int reduce = scrap_prefers_reduced_motion(); reduce >= 0)
        engine.service<MotionPreference>().reduceMotion = reduce == 1;
    if (char* tag = scrap_browser_language()) {
        engine.service<LanguagePreference>().language = std::string(tag);
        std::free(tag);
    }
    p->audio_ = WebAudioOutput::open(engine.service<AudioService>().mixer());
    p->canvas_->onVisibility = [raw = p.get()](bool hidden) { raw->visibilityChanged(hidden); };
    if (p->canvas_->hidden()) p->visibilityChanged(true);
    return p;
}

WebPlatform::~WebPlatform() {
    detachRenderer();
}

bool WebPlatform::attachRenderer() {
    std::string why;
    renderer_ = Renderer::create(&why);
    if (!renderer_) {
        log::error("cannot make the renderer: " + why);
        return false;
    }
    auto& render = engine_.service<RenderService>();
    render.setRenderer(renderer_.get());
    render.setTarget(nullptr);
    render.setDrawEachFrame(true);
    return true;
}

void WebPlatform::detachRenderer() {
    if (!renderer_) return;
    engine_.service<RenderService>().setRenderer(nullptr);
    renderer_.reset();
}

void WebPlatform::visibilityChanged(bool hidden) {
    hidden_ = hidden;
    settleAway();
    if (hidden && options_.onHidden) options_.onHidden();
}

void WebPlatform::settleAway() {
    // Hidden, or a phone held sideways under the page's "turn upright" screen: as the desktop
    // does with a minimised window, the engine pauses (its listeners settle the save) and the
    // mixer stands, so the sounds go on where they were.
    const bool away = hidden_ || sideways_;
    if (away == away_) return;
    away_ = away;
    engine_.setPaused(Engine::PauseReason::Window, away);
    if (auto* audio = engine_.findService<AudioService>()) audio->mixer().setPaused(away);
    if (away) {
        if (clock_) clock_->pause();
        if (audio_) audio_->suspend();
    } else {
        if (clock_) clock_->resume();
        if (audio_) audio_->resume();
    }
}

void WebPlatform::start() {
    emscripten_request_animation_frame_loop(
        [](double, void* self) -> EM_BOOL {
            static_cast<WebPlatform*>(self)->frame();
            return EM_TRUE;
        },
        this);
}

void WebPlatform::frame() {
    canvas_->syncSize(engine_.service<DisplaySettings>().fullResolution);
    const glm::ivec2 size = canvas_->drawableSize();
    if (auto* ui = engine_.findService<UiSystem>()) ui->setScreen(Vec2(size), canvas_->safeArea());
    if (canvas_->sideways() != sideways_) {
        sideways_ = canvas_->sideways();
        settleAway();
    }
    // Some browsers still run animation frames for a hidden page: the game stays put then, as
    // under the "turn upright" screen.
    if (away_ || engine_.quitRequested()) return;
    if (canvas_->contextLost()) {
        // Everything on the GPU went with the context; the game plays on undrawn meanwhile.
        detachRenderer();
    } else if (canvas_->takeRestored() || !renderer_) {
        detachRenderer();
        if (attachRenderer()) log::info("the WebGL context is back: drawing again");
    }
    auto& render = engine_.service<RenderService>();
    render.setScreenSize(size);
    engine_.frame();
    if (!renderer_ || canvas_->contextLost()) return;
    ++drawnFrames_;
    if (colourCount_ == -2) colourCount_ = countColours();
}

int WebPlatform::countColours() const {
    // The drawing buffer is only readable before the browser shows it: here, in the frame.
    const glm::ivec2 size = canvas_->drawableSize();
    std::set<unsigned> colours;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    constexpr int kColumns = 12, kRows = 24;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            unsigned char px[4] = {};
            glReadPixels((2 * col + 1) * size.x / (2 * kColumns), (2 * row + 1) * size.y / (2 * kRows), 1, 1,
                         GL_RGBA, GL_UNSIGNED_BYTE, px);
            colours.insert(px[0] << 16 | px[1] << 8 | px[2]);
        }
    return static_cast<int>(colours.size());
}

} // namespace eng
