#pragma once
// Guidance for a player who got out at a truck stop, often without meaning to: the arrow on the
// parked truck hides (it no longer moves with the player, and pointed on from where the truck
// stands), the character's own arrow leads on, and where the next thing needs the truck (ramming,
// selling wrecks) the line says to walk back and the character's arrow points at the spot
// beside the cab that takes them in again.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class OnFootGuide final : public eng::Cloneable<OnFootGuide, eng::Behaviour> {
public:
    eng::Ref<eng::Object> boardingSpot;
    std::string backToTruck; // the line's catalogue key while the next thing needs the truck

    void update() override;
    // The line to show instead of the step's or the guide's; empty when there is none.
    const std::string& line() const { return line_; }

private:
    std::string line_;
    bool truckArrowHidden_ = false;
};

} // namespace game
