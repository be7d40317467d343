/*
 * Polls the truck and the player on each update and switches the view to match; if either is
 * missing, the view is hidden.
 */
#include "game/ui/shown_on_foot.h"

#include "game/character/player_controller.h"
#include "game/truck/truck_controller.h"

namespace game {

void ShownOnFoot::update() {
    if (!view) return;
    const TruckController* truck = TruckController::instance.get();
    const PlayerController* player = PlayerController::instance.get();
    const bool walking =
        truck && !truck->controllingByPlayer && player && player->object().activeInHierarchy();
    // setActive is called only on a change, not every frame.
    if (view->activeSelf() != walking) view->setActive(walking);
}

} // namespace game
