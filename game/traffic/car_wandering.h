#pragma once
// Drives a car around the navigation mesh: while the car allows it, the agent heads for a
// random reachable point near the car and picks a new one on arrival.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace eng {
class NavAgent;
class RigidBody;
} // namespace eng

namespace game {

class CarWandering final : public eng::Cloneable<CarWandering, eng::Behaviour> {
public:
    eng::Ref<eng::NavAgent> agent; // the agent on this object, taken at start
    float speed = 0;
    float walkRadius = 0;
    bool canDrive = false;

    void start() override;
    void update() override;

    // A random point on the mesh's first area within `walkRadius`; the origin when none is near.
    eng::Vec3 RandomNavMeshLocation();

private:
    // While the agent drives, the car's body follows it as a kinematic body: a dynamic one would
    // keep falling into the road it is put back on every frame. The car makes it dynamic again
    // when it stops the car (a hit, a wreck).
    eng::Ref<eng::RigidBody> body_;
};

} // namespace game
