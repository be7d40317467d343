#include "game/traffic/car.h"

#include "game/traffic/car_wandering.h"

namespace game {

void Car::start() {}
void Car::update() {}
void Car::onTriggerEnter(eng::Volume&) {}
void Car::GoToPlayer() {}
void Car::ResetRotation() {}
eng::Routine Car::CheckIfCarCanDrive() { co_return; }
void Car::CheckForGadmotrialeba() {}
eng::Routine Car::CanBeStucked() { co_return; }
eng::Routine Car::Knockback(eng::Ref<eng::Object>) { co_return; }
eng::Routine Car::RemoveBodyAfter(eng::Ref<eng::Component>, float) { co_return; }
void Car::HitStep(eng::Volume&) {}
void Car::WreckTruck(eng::Volume&) {}
void Car::ShowDamageStage() {}
void Car::WreckLook() {}
void Car::Explode() {}
void Car::setCanDrive(bool) {}
bool Car::stageInRange(int) { return false; }

} // namespace game
