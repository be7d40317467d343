#include "game/truck/truck_stop_point.h"

#include "engine/core/log.h"
#include "engine/ui/graphics.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_controller.h"

namespace game {

void TruckStopPoint::OnTruckStop() {
    if (!truckStopTriggerPoint) {
        eng::log::error("TruckStopPoint " + object().name() + " has no truckStopTriggerPoint");
        return;
    }
    TruckController& truck = *TruckController::instance;
    truck.GetOutFromTruck();
    truck.activeTruckStopPoint = eng::Ref<TruckStopPoint>(this);
    if (truckStopTriggerPoint->fillerImg) truckStopTriggerPoint->fillerImg->setFillAmount(0);
    truckStopTriggerPoint->object().setActive(false);
}

} // namespace game
