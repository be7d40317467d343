#pragma once
// What the game asks of the screen, as a service the platform reads each frame.

#include "engine/scene/service.h"

namespace eng {

class DisplaySettings : public Service {
public:
    explicit DisplaySettings(Engine&) {}
    // Whether the window may draw at the screen's full pixel density. Off (the default), a
    // platform whose screens are dense (a phone's browser) caps the drawing buffer to what a
    // phone can fill every frame, and the browser scales it up to the screen.
    bool fullResolution = false;
};

} // namespace eng
