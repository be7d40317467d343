#include "game/traffic/magnet.h"

#include "engine/physics/volume.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/truck/truck_controller.h"

namespace game {

void Magnet::onTriggerEnter(eng::Volume& other) {
    GameManager& gm = *GameManager::instance;
    eng::Object& o = other.object();
    if (o.compareTag("Car")) {
        Car* car = o.getComponent<Car>();
        // A wreck already on the truck stays collectable; taking it again would count it twice.
        if (car && car->canBeStacked && !car->onTruck && gm.playerCarAmount < gm.carMaxCapacity)
            car->GoToPlayer();
    }
    // The alert comes with the wreck that fills the truck and with every later touch while
    // it stays exactly full.
    if (gm.playerCarAmount == gm.carMaxCapacity) TruckController::instance->ShowFullText();
}

} // namespace game
