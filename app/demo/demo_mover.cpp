#include "app/demo/demo_mover.h"

#include "engine/core/time.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace app {

void DemoMover::update() {
    if (!joystick) return;
    eng::Vec3 direction(joystick->horizontal(), 0, joystick->vertical());
    if (glm::dot(direction, direction) < 1e-6f) return;
    transform().translate(direction * speed * time().deltaTime);
    transform().setRotation(eng::lookRotation(direction));
}

void registerDemoTypes() {
    eng::registry().add<DemoMover>("DemoMover").field("joystick", &DemoMover::joystick).field("speed", &DemoMover::speed);
}

} // namespace app
