#include "game/truck/truck_movement.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/stick_steering.h"

namespace game {

namespace {
constexpr float kFallSpeed = 8.0f; // units per second while coming down
constexpr float kFallReach = 8.0f; // how far below the probe ground still counts as under the truck
constexpr float kSunkBy = 0.05f;   // a push down by more than this is into the ground, never a fall
} // namespace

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

eng::Vec3 TruckMovement::InputDirection() const {
    return stickDirectionOnGround(engine());
}

void TruckMovement::Move() {
    // The mover is switched off while something else places the truck; it must not fall then either.
    if (!characterController->enabled()) return;
    const float dt = time().fixedDeltaTime;
    const float before = transform().position().y;
    if (!rideHeightKnown_) {
        rideHeight_ = before;
        rideHeightKnown_ = true;
    }
    const bool raised = Raised();
    falling_ = falling_ || raised;

    eng::Vec3 step(0);
    // Up on a car the nose finds no ground, though the ground is right below: it may drive off.
    if (raised || CanMoveForward()) step = InputDirection() * GameManager::instance->truckMoveSpeed * dt;
    // Down to the height it drove at, never below: the ground under a truck never sinks.
    if (falling_) step.y = -std::clamp(before - rideHeight_, 0.0f, kFallSpeed * dt);
    if (step != eng::Vec3(0)) characterController->move(step);

    float after = transform().position().y;
    // Something solid that stood where the truck was set down (a car driving through the spot
    // while the mover was off) can push it out downwards, into the ground, where it would stay
    // for good with its probe buried: the truck keeps its height and waits for the way to clear.
    if (after < before + step.y - kSunkBy) {
        eng::Vec3 p = transform().position();
        p.y = before + step.y;
        transform().setPosition(p);
        after = p.y;
    }
    // The fall ends back at the ride height, or where the ground stops it short of that; up
    // on a car it goes on until the truck is off the roof.
    if (falling_ && !raised && (step.y == 0 || after > before - 1e-4f)) falling_ = false;
    // A step that lifted the truck is a climb onto something, not the ground's height.
    if (!falling_ && !raised && after <= before + 1e-4f) rideHeight_ = after;
}

void TruckMovement::Rotation() {
    turnToward(transform(), InputDirection(), GameManager::instance->truckRotateSpeed, time().fixedDeltaTime);
}

bool TruckMovement::CanMoveForward() {
    return groundAhead(engine(), &*forwardChecker, groundLayer); // the truck's probe is required
}

bool TruckMovement::Raised() {
    if (!forwardChecker) return false;
    const eng::Vec3 half = forwardChecker->transform().localScale();
    eng::Vec3 under = transform().position();
    under.y = forwardChecker->transform().position().y;
    const eng::PhysicsService& physics = engine().service<eng::PhysicsService>();
    if (physics.checkBox(under, half, groundLayer)) return false;
    const eng::Vec3 column(half.x, kFallReach / 2, half.z);
    return physics.checkBox(under - eng::Vec3(0, half.y + kFallReach / 2, 0), column, groundLayer);
}

} // namespace game
