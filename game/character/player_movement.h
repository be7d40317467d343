#pragma once
// The character on foot, steered with the joystick in the camera's frame: it walks through
// its character mover while the probe ahead finds ground, turns smoothly toward where it
// walks, falls under gravity, and tells its animations how fast it goes.

#include "engine/core/color.h"
#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace eng {
class CharacterMover;
} // namespace eng

namespace game {

class PlayerMovement final : public eng::Cloneable<PlayerMovement, eng::Behaviour> {
public:
    eng::Ref<eng::CharacterMover> characterController;
    eng::LayerMask groundLayer;
    bool moving = false; // the joystick is deflected and ground lies ahead
    // Its world position is the centre of the probe box, its local scale the half extents.
    eng::Ref<eng::Object> forwardChecker;
    eng::Ref<eng::Object> groundCheck;
    float groundDistance = 0.4f;
    float gravity = -9.81f;
    eng::Vec3 velocity{0}; // of the fall
    bool isGrounded = false;
    eng::Color forwardCheckerGizmoColor;
    float walkSpeed = 5;    // units per second at full deflection
    float rotateSpeed = 12; // how quickly it turns toward where it walks

    void fixedUpdate() override;
    void FixGravity();

private:
    void Move();
    void Rotation();
    bool CanMoveForward();
    eng::Vec3 InputDirection() const;
};

} // namespace game
