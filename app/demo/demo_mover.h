#pragma once
// Moves its object over the ground with an on-screen joystick: the one behaviour of the demo
// scene (content/scenes/demo.json), which shows the engine without the game.

#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/joystick.h"

namespace app {

class DemoMover final : public eng::Cloneable<DemoMover, eng::Behaviour> {
public:
    eng::Ref<eng::UiJoystick> joystick;
    float speed = 6;

    void update() override;
};

void registerDemoTypes();

// The line a run of the demo scene ends with (where the crate got to, whether it wears the
// hat); nullopt when the scene has no demo mover, i.e. is not the demo.
std::optional<std::string> demoExitLine(const eng::Scene& scene);

} // namespace app
