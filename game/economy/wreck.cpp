/*
 * Reads pay and material from a wreck's Car and hands the wreck's movement over to tweens.
 */
#include "game/economy/wreck.h"

#include "engine/nav/nav_components.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "game/traffic/car.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/wobblinger.h"

namespace game {

int carValueOf(const eng::Object& wreck) {
    const Car* car = wreck.getComponent<Car>();
    return car ? car->carValue : 0;
}

std::optional<GameController::MaterialTypes> materialOf(const eng::Object& wreck) {
    const Car* car = wreck.getComponent<Car>();
    if (!car) return std::nullopt;
    return car->materialType;
}

void freezeForThrow(eng::Object& wreck) {
    eng::Scene& scene = wreck.scene();
    // Components that move the object themselves would compete with the tweens, so they are
    // removed. Each is looked up first because a wreck may lack it.
    if (Wobblinger* wobble = wreck.getComponent<Wobblinger>()) scene.destroy(*wobble);
    if (CarWandering* wandering = wreck.getComponent<CarWandering>()) scene.destroy(*wandering);
    if (eng::NavAgent* agent = wreck.getComponent<eng::NavAgent>()) scene.destroy(*agent);
    // The body stays, but as a kinematic one it no longer answers to forces or gravity.
    if (eng::RigidBody* body = wreck.getComponent<eng::RigidBody>()) body->isKinematic = true;
}

} // namespace game
