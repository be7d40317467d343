/*
 * Mirrors `canDrive` onto the nav agent every frame: while set, the agent runs at the current
 * `speed` and gets a new target on arrival; once cleared, the agent is switched off and the body
 * is left as it is.
 */
#include "game/traffic/car_wandering.h"

#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"

namespace game {

namespace {
constexpr std::uint32_t kRoadArea = 1; // destinations only on the first area
} // namespace

void CarWandering::start() {
    agent = eng::Ref<eng::NavAgent>(object().getComponent<eng::NavAgent>());
    body_ = eng::Ref<eng::RigidBody>(object().getComponent<eng::RigidBody>());
}

void CarWandering::update() {
    eng::NavAgent* a = agent.get();
    if (!a) return; // a car without an agent stays where it is
    if (canDrive) {
        if (!a->enabled()) a->setEnabled(true);
        if (eng::RigidBody* b = body_.get(); b && !b->isKinematic) b->isKinematic = true;
        a->speed = speed;
        if (a->remainingDistance() <= a->stoppingDistance) a->setDestination(RandomNavMeshLocation());
    } else if (a->enabled()) {
        a->setEnabled(false);
    }
}

eng::Vec3 CarWandering::RandomNavMeshLocation() {
    // The mesh is searched around this candidate, not around the car, so with `walkRadius` 10 the
    // result can lie up to 20 units away.
    const eng::Vec3 candidate = transform().position() + engine().random().insideUnitSphere() * walkRadius;
    if (auto hit = engine().service<eng::NavWorld>().samplePosition(candidate, walkRadius, kRoadArea))
        return hit->position;
    return eng::Vec3(0);
}

} // namespace game
