#pragma once
// The settings' town row: where the player is ("Town: Harbour") and, once another town is
// open to them, a button that travels there. Kept on the row itself, so it is brought up to
// date each time the settings open.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/graphics.h"

namespace game {

struct Town;

class TownTravel final : public eng::Cloneable<TownTravel, eng::Behaviour> {
public:
    eng::Ref<eng::UiLabel> townLabel;
    eng::Ref<eng::UiButton> travelButton; // shown while there is somewhere to go
    eng::Ref<eng::UiLabel> travelLabel;

    void awake() override;
    void onEnable() override;

    // The town the button goes to: the next one when it is open, else the one before.
    const Town* destination() const;
    void Travel();

private:
    void refresh();
};

} // namespace game
