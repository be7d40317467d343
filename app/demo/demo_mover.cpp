/*
 * Drives the demo crate from the joystick each update, and words the closing report from the first
 * mover found in the scene.
 */
#include "app/demo/demo_mover.h"

#include <cstdio>

#include "engine/core/time.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace app {

void DemoMover::update() {
    if (!joystick) return;
    eng::Vec3 direction(joystick->horizontal(), 0, joystick->vertical());
    // The dot product is the squared length, so a push shorter than 0.001 counts as none; a zero
    // vector would give lookRotation no heading.
    if (glm::dot(direction, direction) < 1e-6f) return;
    // The direction is not normalised: half a push at speed 6 moves 3 units a second.
    transform().translate(direction * speed * time().deltaTime);
    transform().setRotation(eng::lookRotation(direction));
}

std::optional<std::string> demoExitLine(const eng::Scene& scene) {
    const DemoMover* mover = scene.findFirst<DemoMover>();
    if (!mover) return std::nullopt;
    const eng::Vec3 at = mover->transform().position();
    const eng::Transform* hat = mover->transform().find("Hat");
    char line[96];
    std::snprintf(line, sizeof line, "demo: crate at (%.1f, %.1f), %s", at.x, at.z,
                  hat && hat->object().activeSelf() ? "wearing the hat" : "no hat");
    return std::string(line);
}

void registerDemoTypes() {
    eng::registry()
        .add<DemoMover>("DemoMover")
        .field("joystick", &DemoMover::joystick)
        .field("speed", &DemoMover::speed);
}

} // namespace app
