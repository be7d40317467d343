#pragma once
// The browser's main loop: the canvas, a renderer attached to the engine's render service,
// the mixer on Web Audio, and one engine frame per animation frame. A hidden page stops the
// game's clock, its sound and its frames and flushes what the app asks, as a phone held
// sideways does (without the flush) while the page asks to turn it upright (an engine on a
// PausableClock has that clock paused meanwhile); a lost WebGL context
// leaves the game running undrawn until the browser gives it back, then everything on the
// GPU is made again and the game draws on, with no reload.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/web/web_canvas.h"

namespace eng {

class Engine;
class Renderer;
class WebAudioOutput;

struct WebPlatformOptions {
    WebCanvasOptions canvas;
    // The page went out of sight: the last chance to keep anything (a closed tab gets none).
    std::function<void()> onHidden;
};

class WebPlatform {
public:
    // nullptr with the reason when there is no WebGL2 context or no renderer for it.
    static std::unique_ptr<WebPlatform> create(Engine& engine, WebPlatformOptions options,
                                               std::string* error);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Runs frames on requestAnimationFrame from now on and returns at once.
    void start();
    // One animation frame; what start() runs.
    void frame();

    const WebCanvas& canvas() const { return *canvas_; }
    // Frames that were drawn (not hidden, with a context).
    long long drawnFrames() const { return drawnFrames_; }
    // Asks the next drawn frame to count the distinct colours on a grid over the picture;
    // -1 until that frame has been drawn. Tests see from it that the town is on screen.
    void requestColourCount() { colourCount_ = -2; }
    int colourCount() const { return colourCount_ < 0 ? -1 : colourCount_; }

private:
    WebPlatform(Engine& engine, WebPlatformOptions options);
    bool attachRenderer();
    void detachRenderer();
    void visibilityChanged(bool hidden);
    void settleAway();
    int countColours() const;

    Engine& engine_;
    WebPlatformOptions options_;
    std::unique_ptr<WebCanvas> canvas_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<WebAudioOutput> audio_;
    PausableClock* clock_ = nullptr;
    bool hidden_ = false;
    bool sideways_ = false;
    bool away_ = false; // hidden or sideways: the game waits
    long long drawnFrames_ = 0;
    int colourCount_ = -1;
};

} // namespace eng
