// The truck's side of the town's tagged trigger volumes.

#include "engine/physics/volume.h"
#include "game/truck/truck_controller.h"

namespace game {

void TruckController::onTriggerEnter(eng::Volume&) {}
void TruckController::onTriggerExit(eng::Volume&) {}
void TruckController::KnockOffParts(eng::Volume&) {}
eng::Routine TruckController::RampJump(eng::Ref<Ramp>) { co_return; }
void TruckController::Land() {}
void TruckController::SetDriving(bool) {}

} // namespace game
