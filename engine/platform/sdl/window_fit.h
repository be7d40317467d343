#pragma once
// Where a new desktop window opens: at the size asked for when the display's usable area
// (the screen less its panels and docks) holds it with its title bar, else as large as fits at
// the same shape, centred in that area. A 540 x 960 portrait window on a 720-pixel-high laptop
// screen otherwise opens with its top, and the HUD's balance and gear, above the screen.

namespace eng {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// `usable` is the display's usable area; `frame` the room the window manager's decorations
// take above the window. An empty area leaves the size as asked, placed at the area's origin.
WindowPlace fitWindow(int width, int height, const WindowPlace& usable, int frame = 40);

} // namespace eng
