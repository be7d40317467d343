/*
 * Scales the requested size by one factor, never enlarging it, then centres the result below the
 * frame.
 */
#include "engine/platform/sdl/window_fit.h"

#include <algorithm>

namespace eng {

WindowPlace fitWindow(int width, int height, const WindowPlace& usable, int frame) {
    WindowPlace out{usable.x, usable.y, std::max(1, width), std::max(1, height)};
    if (usable.width <= 0 || usable.height <= 0) return out;
    const int roomW = usable.width;
    const int roomH = std::max(1, usable.height - std::max(0, frame));
    // One factor for both sides keeps the shape (9:16 for the game).
    const double k = std::min({1.0, double(roomW) / out.width, double(roomH) / out.height});
    // A 540 x 960 request in an area 520 high with frame 40 leaves roomH 480, so k is 0.5 and the
    // window 270 x 480.
    out.width = std::max(1, int(out.width * k));
    out.height = std::max(1, int(out.height * k));
    out.x = usable.x + (usable.width - out.width) / 2;
    out.y = usable.y + std::max(0, frame) + (roomH - out.height) / 2;
    return out;
}

} // namespace eng
