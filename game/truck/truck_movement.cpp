/*
 * Moves the truck along the stick direction once per physics step while the player drives, then
 * turns it, then compares its position with the previous step's. A failed ground probe stops the
 * move but not the turn, so the truck can still swing away from an edge. The comparison feeds the
 * animator.
 */
#include "game/truck/truck_movement.h"

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/stick_steering.h"

namespace game {

void TruckMovement::fixedUpdate() {
    if (!TruckController::instance->controllingByPlayer) return;

    Move();
    Rotation();

    const eng::Vec3 position = transform().position();
    // Judged by the position reached, not the stick: a truck held by an obstacle counts as
    // standing.
    moving = !eng::approxEqual(position, lastPosition);
    if (eng::Animator* animator = TruckController::instance->mesh->getComponent<eng::Animator>())
        animator->setBool("Moving", moving);
    lastPosition = position;
}

eng::Vec3 TruckMovement::InputDirection() const { return stickDirectionOnGround(engine()); }

void TruckMovement::Move() {
    if (!CanMoveForward()) return;
    const eng::Vec3 velocity = InputDirection() * GameManager::instance->truckMoveSpeed;
    if (characterController->enabled()) characterController->move(velocity * time().fixedDeltaTime);
}

void TruckMovement::Rotation() {
    turnToward(transform(), InputDirection(), GameManager::instance->truckRotateSpeed, time().fixedDeltaTime);
}

bool TruckMovement::CanMoveForward() {
    return groundAhead(engine(), &*forwardChecker, groundLayer); // the truck's probe is required
}

} // namespace game
