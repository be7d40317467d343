#pragma once
// Steering by the on-screen stick, shared by the truck and the character on foot: the stick read
// in the camera's frame, the smooth turn toward where it points, and the box probe that keeps a
// mover on the ground.

#include "engine/core/layer.h"
#include "engine/core/math.h"

namespace eng {
class Engine;
class Object;
class Transform;
} // namespace eng

namespace game {

// The stick on the ground plane along the main camera's axes as they are: a downward tilt
// shortens them, and the speeds are tuned for that.
eng::Vec3 stickDirectionOnGround(eng::Engine& engine);

// One physics step of turning toward `direction` at `rate` per second. No input keeps the
// heading; "no input" is the usual vector equality, so the rounding left by a camera looking
// straight down does not swing the mover round.
void turnToward(eng::Transform& transform, eng::Vec3 direction, float rate, float stepSeconds);

// Whether the probe's box (centre its world position, half-extents its local scale, world
// aligned whatever the mover's heading) meets ground. No probe, no ground.
bool groundAhead(eng::Engine& engine, const eng::Object* probe, eng::LayerMask ground);

} // namespace game
