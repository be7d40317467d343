#include "game/character/player_movement.h"

#include "engine/camera/camera_brain.h"
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "game/character/player_animations.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"

namespace game {

void PlayerMovement::fixedUpdate() {
    Move();
    Rotation();
    FixGravity();
}

eng::Vec3 PlayerMovement::InputDirection() const {
    const Joystick& stick = *UIController::instance->inGamePanel->joystick;
    const eng::Vec3 f = eng::mainCameraForward(engine());
    const eng::Vec3 r = eng::mainCameraRight(engine());
    const float h = stick.horizontal();
    const float v = stick.vertical();
    return eng::Vec3(f.x * v + r.x * h, 0, f.z * v + r.z * h);
}

void PlayerMovement::Move() {
    const Joystick& stick = *UIController::instance->inGamePanel->joystick;
    const float speed = std::abs(stick.vertical()) + std::abs(stick.horizontal());
    moving = speed > 0;
    if (!CanMoveForward()) {
        moving = false;
        return;
    }
    if (PlayerAnimations* animations = object().getComponent<PlayerAnimations>())
        animations->StartMoveAnim(speed, false);
    if (moving && characterController && characterController->enabled())
        characterController->move(InputDirection() * walkSpeed * time().fixedDeltaTime);
}

void PlayerMovement::Rotation() {
    const eng::Vec3 direction = InputDirection();
    if (eng::approxEqual(direction, eng::Vec3(0))) return;
    const float t = eng::clamp01(rotateSpeed * time().fixedDeltaTime);
    transform().setRotation(eng::nlerp(transform().rotation(), eng::lookRotation(direction, eng::kUp), t));
}

bool PlayerMovement::CanMoveForward() {
    if (!forwardChecker) return false;
    const eng::Transform& probe = forwardChecker->transform();
    return engine().service<eng::PhysicsService>().checkBox(probe.position(), probe.localScale(),
                                                            groundLayer);
}

void PlayerMovement::FixGravity() {
    if (groundCheck)
        isGrounded = engine().service<eng::PhysicsService>().checkSphere(groundCheck->transform().position(),
                                                                         groundDistance, groundLayer);
    if (isGrounded && velocity.y < 0) velocity.y = -1; // a small push keeps it on the ground
    const float dt = time().fixedDeltaTime;
    velocity.y += gravity * dt;
    if (characterController && characterController->enabled()) characterController->move(velocity * dt);
}

} // namespace game
