/*
 * Shows the current town's name and offers a trip to a neighbouring one. The label and button are
 * brought up to date when the component is enabled, and a tap looks the destination up afresh.
 */
#include "game/ui/town_travel.h"

#include <string>

#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "game/core/towns.h"
#include "game/ui/settings_panel.h"
#include "game/ui/texts.h"

namespace game {

void TownTravel::awake() {
    const eng::Ref<TownTravel> self(this);
    if (travelButton)
        travelButton->onClick.addListener([self] {
            if (self) self.get()->Travel();
        });
}

void TownTravel::onEnable() {
    refresh();
}

// The next town is preferred, then the one before: from town 2 it tries 3, then 1. Null when
// neither exists or can be travelled to.
const Town* TownTravel::destination() const {
    const Town& here = currentTown();
    for (int number : {here.number + 1, here.number - 1})
        if (const Town* t = townNumbered(number); t && canTravelTo(*t, engine())) return t;
    return nullptr;
}

void TownTravel::refresh() {
    Texts& texts = Texts::of(engine());
    if (townLabel)
        townLabel->setText(std::string(texts.get(towntext::kTownRow)) + ": " +
                           std::string(texts.get(currentTown().nameKey)));
    const Town* to = destination();
    if (travelLabel && to) travelLabel->setText(std::string(texts.get(towntext::kTravel)));
    // With nowhere to go the button is hidden, so its label can keep the old text.
    if (travelButton) travelButton->object().setActive(to != nullptr);
}

void TownTravel::Travel() {
    const Town* to = destination();
    if (!to) return;
    // The settings pause the game, and a paused game loads no scene: they close first.
    for (SettingsPanel* settings : engine().scene().findAll<SettingsPanel>())
        settings->Close();
    travelTo(*to, engine());
}

} // namespace game
