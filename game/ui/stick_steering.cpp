/*
 * Turns the stick, read through the UI controller's panel, into a ground direction, eases a
 * transform toward a direction and probes for ground, keeping no state between calls.
 */
#include "game/ui/stick_steering.h"

#include "engine/camera/camera_brain.h"
#include "engine/physics/physics_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"

namespace game {

eng::Vec3 stickDirectionOnGround(eng::Engine& engine) {
    const eng::Vec3 f = eng::mainCameraForward(engine);
    const eng::Vec3 r = eng::mainCameraRight(engine);
    const Joystick& stick = *UIController::instance->inGamePanel->joystick;
    const float h = stick.horizontal();
    const float v = stick.vertical();
    return eng::Vec3(f.x * v + r.x * h, 0, f.z * v + r.z * h);
}

void turnToward(eng::Transform& transform, eng::Vec3 direction, float rate, float stepSeconds) {
    // A zero direction has no heading for lookRotation to build.
    if (eng::approxEqual(direction, eng::Vec3(0))) return;
    // The share of the remaining turn made in this step: rate 10 at 0.02 s gives 0.2, and the
    // clamp stops a long step from overshooting.
    const float t = eng::clamp01(rate * stepSeconds);
    transform.setRotation(eng::nlerp(transform.rotation(), eng::lookRotation(direction, eng::kUp), t));
}

bool groundAhead(eng::Engine& engine, const eng::Object* probe, eng::LayerMask ground) {
    if (!probe) return false;
    const eng::Transform& box = probe->transform();
    return engine.service<eng::PhysicsService>().checkBox(box.position(), box.localScale(), ground);
}

} // namespace game
