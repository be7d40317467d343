#pragma once
// The desktop main loop: a window, a renderer attached to the engine's render service, input
// into the input service, frames paced to the engine's target frame rate (slower while the
// picture stands still, see BatterySaver), and the engine paused while the window is minimised
// or in the background: one paused frame is drawn, then nothing until the window is back (an
// engine on a PausableClock has that clock paused meanwhile).
// Closing the window or Ctrl+Q ends the loop.

#include <string>

#include "engine/core/time.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/ui/layout.h"

namespace eng {

class Engine;

struct DesktopOptions {
    WindowOptions window;
    std::string screenshotPath;   // a PNG of the window taken once
    double screenshotAfter = 1.0; // real seconds after start
    bool quitAfterScreenshot = false;
    UiInsets safeArea; // screen edges the UI keeps clear, in window points (a phone's notch)
    bool batterySaver = true;
};

// Runs until the window closes or the engine asks to quit. An engine on a virtual clock is
// stepped one frame of its target rate per frame drawn, as the headless runner steps it. Returns 0, or 1 with
// the reason in `error` when the window or the renderer cannot be set up.
int runDesktop(Engine& engine, const DesktopOptions& options = {}, std::string* error = nullptr);

} // namespace eng
