#pragma once
// A small scene for trying the engine until the town exists: a few objects that turn,
// a routine that drops crates, and a log of what happened.

#include "engine/scene/engine.h"

namespace app {

struct DemoStats {
    int cratesDropped = 0;
    float spinnerAngle = 0;
};

void registerDemoScene(eng::Engine& engine, DemoStats& stats);

} // namespace app
