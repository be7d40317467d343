#pragma once
// The payer's side of a construction site, shared by the truck and the character: a ramp
// that grows the amount paid per step, and the paying loop that hands that amount to the
// site while the player has money. The site clamps, charges, saves and completes itself.

#include <functional>
#include <vector>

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

// The sites a payer stands in, oldest first, and the one it pays into: one at a time. Two
// sites' pads can touch; leaving the one being paid goes on paying into the other.
class SitesStoodIn {
public:
    // Whether the payer should start paying into `site` now (it pays into none yet).
    bool enter(Construction& site);
    // The site to go on paying into after leaving `site` (or after it was finished), or null:
    // also null while another site is still being paid.
    // `site` null: a site that is gone.
    Construction* leave(const Construction* site);
    bool paying() const;
    void clear();

private:
    std::vector<eng::Ref<Construction>> sites_;
    eng::Ref<Construction> paying_;
};

} // namespace game
