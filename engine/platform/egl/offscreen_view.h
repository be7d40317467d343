#pragma once
// Pictures of a running engine without any window: a surfaceless GL context, a renderer and an
// offscreen target attached to the engine's render service. The headless game and tests take
// screenshots with it; frames are drawn only when captured, so headless runs stay fast.

#include <memory>
#include <string>

#include "engine/render/image.h"

namespace eng {

class Engine;
class HeadlessGlContext;
class Renderer;
class RenderTarget;

class OffscreenView {
public:
    // nullptr with a message when no GL context or renderer can be made.
    static std::unique_ptr<OffscreenView> create(Engine& engine, int width = 540, int height = 960,
                                                 std::string* error = nullptr, int samples = 4);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // Draws the scene as it stands now.
    Image capture();
    // capture() into a PNG; false with a message naming the path when it cannot be written.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);
    Renderer& renderer() { return *renderer_; }

private:
    OffscreenView() = default;
    Engine* engine_ = nullptr;
    std::unique_ptr<HeadlessGlContext> context_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderTarget> target_;
};

} // namespace eng
