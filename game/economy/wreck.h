#pragma once
// What the economy reads of a wreck on the truck's stack and does to one it takes off:
// how many money items it pays, its material, and making it ride a throw rigidly.
// The wreck's Car lives with the traffic; these few calls are the only places the
// economy and the character touch it.

#include <optional>

#include "engine/scene/object.h"
#include "game/core/game_controller.h"

namespace game {

// Money items the wreck pays when pressed; 0 for an object without a car.
int carValueOf(const eng::Object& wreck);
// The wreck's material; empty for an object without a car (it matches no material).
std::optional<GameController::MaterialTypes> materialOf(const eng::Object& wreck);
// Takes the wobble, the wandering and the navigation agent off the wreck and makes its
// rigid body kinematic, so the tweens alone move it from now on.
void freezeForThrow(eng::Object& wreck);

} // namespace game
