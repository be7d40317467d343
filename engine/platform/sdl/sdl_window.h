#pragma once
// The desktop window: SDL2 with an OpenGL ES 3.0 context, portrait by default, resizable and
// high-DPI aware. Mouse, touch and keys arrive as the engine's input events in drawable pixels.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_state.h"

struct SDL_Window;

namespace eng {

struct WindowOptions {
    std::string title = "Scrap Town";
    int width = 540; // in screen points; the drawable may have more pixels on high-DPI screens
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    int msaaSamples = 4; // 0 for none; falls back to none when the driver refuses
    bool vsync = true;
    bool hidden = false; // for tests: a window that never shows
};

class SdlWindow {
public:
    // nullptr with SDL's message when SDL, the window or the GLES 3 context cannot be had.
    static std::unique_ptr<SdlWindow> create(const WindowOptions& options, std::string* error = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Applies every pending event to the input state (the frame's input stage makes them the
    // frame's news). False once the window was asked to close (or Ctrl+Q was pressed).
    bool pollEvents(InputState& input);
    // Blocks until an event arrives or the timeout passes; the loop sleeps here while paused.
    void waitForEvent(int timeoutMs);
    // Minimised or without focus: the game should not advance or draw.
    bool paused() const { return minimized_ || !focused_; }
    bool closeRequested() const { return closeRequested_; }

    glm::ivec2 drawableSize() const; // pixels, what the renderer draws
    glm::ivec2 windowSize() const;   // screen points
    void swap();
    SDL_Window* handle() const { return window_; }

private:
    SdlWindow() = default;
    Vec2 toDrawable(float x, float y) const;
    int touchPointer(long long fingerId);
    void releaseTouch(long long fingerId);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool minimized_ = false;
    bool focused_ = true;
    bool closeRequested_ = false;
    struct Finger {
        long long sdlId;
        int pointer;
    };
    std::vector<Finger> fingers_;
};

// Mapping of SDL key codes to the engine's keys; Key::Unknown for the rest.
Key keyFromSdl(int sdlKeycode);

} // namespace eng
