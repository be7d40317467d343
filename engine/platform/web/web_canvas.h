#pragma once
// The page's canvas as the game's window: a WebGL2 context through Emscripten's html5 API,
// touches, the mouse and keys as the engine's input events in drawable pixels, the size
// kept at the canvas's CSS size times the device pixel ratio, the safe-area insets the
// page's CSS env(safe-area-inset-*) gives, the page's visibility, a phone held sideways and the context's
// loss and restoration.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_state.h"
#include "engine/ui/layout.h"

namespace eng {

struct WebCanvasOptions {
    std::string selector = "#canvas";
    bool antialias = true;
};

class WebCanvas {
public:
    // nullptr with the reason when the browser gives no WebGL2 context. Events go to `input`,
    // which must outlive the canvas.
    static std::unique_ptr<WebCanvas> create(InputState& input, const WebCanvasOptions& options = {},
                                             std::string* error = nullptr);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Follows the canvas's CSS size and the pixel ratio (rotation, zoom, a moved window);
    // true when the drawable size changed. Called once a frame. Unless `full`, the drawing
    // buffer is capped at kMaxRatio pixels per CSS pixel and kPixelBudget pixels in all, but
    // never below one per CSS pixel (a 390x844 phone at ratio 3 draws 780x1688, not
    // 1170x2532), and the browser scales it to the screen.
    bool syncSize(bool full = false);
    static constexpr double kMaxRatio = 2.0;
    static constexpr double kPixelBudget = 1.4e6;
    // Drawable pixels per CSS pixel, after the cap.
    double pixelRatio() const { return ratio_; }
    glm::ivec2 drawableSize() const { return size_; }
    // In drawable pixels.
    const UiInsets& safeArea() const { return insets_; }

    bool hidden() const { return hidden_; }
    // A touch phone held sideways (as of the last syncSize): the page covers the game with
    // its "turn upright" screen.
    bool sideways() const { return sideways_; }
    // Called at once when the page goes out of sight or comes back: a hidden page gets no
    // more animation frames, so whatever must happen then cannot wait for one.
    std::function<void(bool hidden)> onVisibility;
    // The context is gone (the browser took it back); nothing can be drawn until restored.
    bool contextLost() const { return lost_; }
    // True once after the context came back: everything on the GPU must be made again.
    bool takeRestored();

private:
    WebCanvas(InputState& input, std::string selector) : input_(input), selector_(std::move(selector)) {}
    void readSafeArea();
    int touchPointer(long identifier);
    void releaseTouch(long identifier);
    Vec2 toDrawable(double cssX, double cssY) const;

    friend struct WebCanvasEvents;
    InputState& input_;
    std::string selector_;
    int context_ = 0;
    glm::ivec2 size_{1, 1};
    glm::dvec2 cssSize_{1, 1};
    double ratio_ = 1;
    UiInsets insets_;
    int framesSinceInsets_ = 0;
    bool hidden_ = false;
    bool sideways_ = false;
    bool lost_ = false;
    bool restored_ = false;
    struct Finger {
        long identifier;
        int pointer;
    };
    std::vector<Finger> fingers_;
};

// The engine's key for a DOM KeyboardEvent.code ("KeyW", "ArrowUp", "Space"); Key::Unknown
// for the rest.
Key keyFromDomCode(const char* code);

} // namespace eng
