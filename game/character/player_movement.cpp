/*
 * Walks the character from the on-screen stick in each physics step. Walking, turning and falling
 * are separate steps, and the first and last each move the same CharacterController, so falling
 * goes on while walking is blocked or the stick is at rest.
 */
#include "game/character/player_movement.h"

#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "game/character/player_animations.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/stick_steering.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"

namespace game {

void PlayerMovement::fixedUpdate() {
    Move();
    Rotation();
    FixGravity();
}

eng::Vec3 PlayerMovement::InputDirection() const {
    return stickDirectionOnGround(engine());
}

void PlayerMovement::Move() {
    const Joystick& stick = *UIController::instance->inGamePanel->joystick;
    // A sum of both axes, not a length: 0.6 and 0.8 give 1.4. It feeds the animation and the
    // moving test, while the distance walked comes from InputDirection().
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
    turnToward(transform(), InputDirection(), rotateSpeed, time().fixedDeltaTime);
}

bool PlayerMovement::CanMoveForward() {
    return groundAhead(engine(), forwardChecker.get(), groundLayer);
}

void PlayerMovement::FixGravity() {
    if (groundCheck)
        isGrounded = engine().service<eng::PhysicsService>().checkSphere(groundCheck->transform().position(),
                                                                         groundDistance, groundLayer);
    // Without this reset the fall speed would keep growing on the ground. With gravity -10 and a
    // 0.02 s step, a grounded character moves at -1.2 each step.
    if (isGrounded && velocity.y < 0) velocity.y = -1; // a small push keeps it on the ground
    const float dt = time().fixedDeltaTime;
    velocity.y += gravity * dt;
    if (characterController && characterController->enabled()) characterController->move(velocity * dt);
}

} // namespace game
