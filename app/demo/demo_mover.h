#pragma once
// Moves its object over the ground with an on-screen joystick: the one behaviour of the demo
// scene (content/scenes/demo.json), which shows the engine without the game.

#include "engine/scene/component.h"
#include "engine/ui/joystick.h"

namespace app {

class DemoMover : public eng::Cloneable<DemoMover, eng::Behaviour> {
public:
    eng::Ref<eng::UiJoystick> joystick;
    float speed = 6;

    void update() override;
};

void registerDemoTypes();

} // namespace app
