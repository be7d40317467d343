/*
 * Ties a surfaceless context, a renderer and a render target together and plugs them into the
 * engine's render service, with drawing on each frame switched off so that pictures come from
 * capture(). The engine must outlive the view, whose destructor reaches into it to detach.
 */
#include "engine/platform/egl/offscreen_view.h"

#include "engine/platform/egl/headless_gl.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"

namespace eng {

std::unique_ptr<OffscreenView> OffscreenView::create(Engine& engine, int width, int height,
                                                     std::string* error, int samples) {
    std::unique_ptr<OffscreenView> v(new OffscreenView());
    v->engine_ = &engine;
    v->context_ = HeadlessGlContext::create(error);
    if (!v->context_) return nullptr;
    v->renderer_ = Renderer::create(error);
    if (!v->renderer_) return nullptr;
    v->target_ = std::make_unique<RenderTarget>(width, height, samples);
    if (!v->target_->valid()) {
        if (error)
            *error =
                "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " render target";
        return nullptr;
    }
    auto& service = engine.service<RenderService>();
    service.setRenderer(v->renderer_.get());
    service.setTarget(v->target_.get());
    service.setDrawEachFrame(false);
    return v;
}

OffscreenView::~OffscreenView() {
    // GL objects are deleted in whichever context is current, so this view's own must be current
    // before the target and renderer go.
    if (context_) context_->makeCurrent();
    // Detach only while the service still holds this renderer; one attached later keeps its
    // settings.
    if (auto* service = engine_ ? engine_->findService<RenderService>() : nullptr;
        service && renderer_ && service->renderer() == renderer_.get()) {
        service->setRenderer(nullptr);
        service->setTarget(nullptr);
        service->setDrawEachFrame(true);
    }
    target_.reset();
    renderer_.reset();
}

Image OffscreenView::capture() {
    context_->makeCurrent();
    engine_->service<RenderService>().draw();
    return target_->readPixels();
}

bool OffscreenView::saveScreenshot(const std::string& path, std::string* error) {
    return writePng(capture(), path, error);
}

} // namespace eng
