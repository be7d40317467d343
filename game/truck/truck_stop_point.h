#pragma once
// A truck stop: once the truck has waited in the stop's waiting area, the character steps
// out beside it. The waiting area stays hidden until the player has boarded again and driven
// away from here.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class TriggerPoint;

class TruckStopPoint final : public eng::Cloneable<TruckStopPoint, eng::Behaviour> {
public:
    eng::Ref<TriggerPoint> truckStopTriggerPoint; // the waiting area, with its progress image

    // Wired to the waiting area's completion event.
    void OnTruckStop();
};

} // namespace game
