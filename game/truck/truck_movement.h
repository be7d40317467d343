#pragma once
// Drives the truck from the joystick in the camera's frame: up drives away from the camera,
// sideways across the screen. The truck turns smoothly towards its heading and moves
// through its character mover, and stands still where the probe ahead finds no ground.
// Lifted off the ground by something else (a car pushed under it), it comes back down and
// may drive off whatever holds it up: the probe guards the edge of the ground, not a car's roof.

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

class TruckMovement final : public eng::Cloneable<TruckMovement, eng::Behaviour> {
public:
    eng::Ref<eng::CharacterMover> characterController;
    bool moving = false; // moved in the last physics step
    // Its world position is the centre of the ground test box, its local scale the box's
    // half-extents; the box stays aligned with the world axes.
    eng::Ref<eng::Object> forwardChecker;
    eng::LayerMask groundLayer;
    eng::Color forwardCheckerGizmoColor;
    eng::Vec3 lastPosition{0};
    float mobrunebisTime = 0;
    eng::Vec3 savedRot{0};
    eng::Vec3 moxvevisAngle{0};

    void fixedUpdate() override;

private:
    void Move();
    void Rotation();
    bool CanMoveForward();
    // No ground within the probe's reach under the truck itself, but ground further down.
    bool Raised();
    // The joystick in the camera's frame, on the ground plane; shrinks as the camera tilts down.
    eng::Vec3 InputDirection() const;

    // The height the truck last drove at on the ground (at first, where it stands), which a
    // fall comes back to.
    float rideHeight_ = 0;
    bool rideHeightKnown_ = false;
    bool falling_ = false;
};

} // namespace game
