#pragma once
// The payer's side of a construction site, shared by the truck and the character: a ramp
// that grows the amount paid per step, and the paying loop that hands that amount to the
// site while the player has money. The site clamps, charges, saves and completes itself.

#include <functional>

#include "engine/routine/routine.h"
#include "engine/scene/ref.h"

namespace game {

class Construction;

// Sets `perStep` to the transfer amount, then adds it again every duplication interval
// (real time), for as long as the host lives. Every start adds one more ramp.
eng::Routine rampPerStepAmount(int& perStep);

// Forever: pays `perStep` into the site while the balance is above 0, calls `stopPaying`
// once the site is no longer active (or gone), and waits the send interval (real time).
eng::Routine payIntoConstruction(eng::Ref<Construction> site, const int& perStep,
                                 std::function<void()> stopPaying);

} // namespace game
