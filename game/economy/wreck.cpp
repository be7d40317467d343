#include "game/economy/wreck.h"

#include "engine/nav/nav_components.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"

namespace game {

// No car type is built into the game yet: every wreck reads as carrying no car.
int carValueOf(const eng::Object& /*wreck*/) {
    return 0;
}

std::optional<GameController::MaterialTypes> materialOf(const eng::Object& /*wreck*/) {
    return std::nullopt;
}

void freezeForThrow(eng::Object& wreck) {
    if (eng::NavAgent* agent = wreck.getComponent<eng::NavAgent>()) wreck.scene().destroy(*agent);
    if (eng::RigidBody* body = wreck.getComponent<eng::RigidBody>()) body->isKinematic = true;
}

} // namespace game
