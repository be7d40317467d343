#pragma once
// What the player's system says about motion on screen, as a service the platform fills when
// it starts and the game reads when it first starts.

#include <optional>

#include "engine/scene/service.h"

namespace eng {

class MotionPreference : public Service {
public:
    explicit MotionPreference(Engine&) {}
    // The system's wish for less motion (a browser's prefers-reduced-motion: reduce), or
    // nothing where the platform has no such report (the desktop, headless runs, node).
    std::optional<bool> reduceMotion;
};

} // namespace eng
