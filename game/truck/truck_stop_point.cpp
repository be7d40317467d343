/*
 * Ends a ride at a stop: both checks come before any change, then the character steps out and the
 * waiting area is hidden.
 */
#include "game/truck/truck_stop_point.h"

#include "engine/core/log.h"
#include "engine/ui/graphics.h"
#include "game/character/player_controller.h"
#include "game/economy/trigger_point.h"
#include "game/truck/truck_controller.h"

namespace game {

void TruckStopPoint::OnTruckStop() {
    if (!truckStopTriggerPoint) {
        eng::log::error("TruckStopPoint " + object().name() + " has no truckStopTriggerPoint");
        return;
    }
    // Without a character nobody steps out, and the stop stays as it was.
    if (!PlayerController::instance) {
        eng::log::error("TruckStopPoint " + object().name() + ": there is no character to step out");
        return;
    }
    TruckController& truck = *TruckController::instance;
    truck.GetOutFromTruck();
    // Remembered so that the area can be shown again after the next boarding.
    truck.activeTruckStopPoint = eng::Ref<TruckStopPoint>(this);
    // Emptied before hiding, so the area does not reappear with full progress.
    if (truckStopTriggerPoint->fillerImg) truckStopTriggerPoint->fillerImg->setFillAmount(0);
    truckStopTriggerPoint->object().setActive(false);
}

} // namespace game
