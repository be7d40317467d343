#include "game/truck/truck_movement.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"

namespace game {

void TruckMovement::fixedUpdate() {
    if (!TruckController::instance->controllingByPlayer) return;

    Move();
    Rotation();

    const eng::Vec3 position = transform().position();
    moving = !eng::approxEqual(position, lastPosition);
    if (eng::Animator* animator = TruckController::instance->mesh->getComponent<eng::Animator>())
        animator->setBool("Moving", moving);
    lastPosition = position;
}

eng::Vec3 TruckMovement::InputDirection() const {
    // The camera's axes as they are: a downward tilt shortens them on the ground plane,
    // and the speeds are tuned for that.
    const eng::Vec3 f = eng::mainCameraForward(engine());
    const eng::Vec3 r = eng::mainCameraRight(engine());
    const Joystick& stick = *UIController::instance->inGamePanel->joystick;
    const float h = stick.horizontal();
    const float v = stick.vertical();
    return eng::Vec3(f.x * v + r.x * h, 0, f.z * v + r.z * h);
}

void TruckMovement::Move() {
    if (!CanMoveForward()) return;
    const eng::Vec3 velocity = InputDirection() * GameManager::instance->truckMoveSpeed;
    if (characterController->enabled()) characterController->move(velocity * time().fixedDeltaTime);
}

void TruckMovement::Rotation() {
    const eng::Vec3 direction = InputDirection();
    // No input keeps the heading; "no input" is the usual vector equality, so the rounding
    // left by a camera looking straight down does not swing the truck round.
    if (eng::approxEqual(direction, eng::Vec3(0))) return;
    const float t = eng::clamp01(GameManager::instance->truckRotateSpeed * time().fixedDeltaTime);
    transform().setRotation(eng::nlerp(transform().rotation(), eng::lookRotation(direction, eng::kUp), t));
}

bool TruckMovement::CanMoveForward() {
    // World-aligned whatever the truck's heading: only the centre follows the probe.
    const eng::Transform& probe = forwardChecker->transform();
    return engine().service<eng::PhysicsService>().checkBox(probe.position(), probe.localScale(),
                                                            groundLayer);
}

} // namespace game
