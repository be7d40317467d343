#pragma once
// A small toy town for trying the renderer until the real one exists: grass, a road loop with
// white dashes, white-and-teal buildings, trees, pastel cars driving round, the orange truck,
// the sun, the camera high behind and above the truck, and a HUD with a money counter.

#include <optional>
#include <string>

namespace eng {
class Scene;
class Engine;
} // namespace eng

namespace app {

// Fills an empty scene; never fails (the optional fits a scene builder).
std::optional<std::string> buildRenderDemo(eng::Scene& scene);
// Registers the demo under this build index.
void registerRenderDemoScene(eng::Engine& engine, int buildIndex);

} // namespace app
