#pragma once
// The card that closes a town: "Town finished!" over the time played, the wrecks pressed and
// the money earned, with a button to play on and, while there is a town after this one, a
// button that travels there. It does not pause the game (the town plays on behind it) and it
// covers only its card, so the joystick stays free around it.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/graphics.h"

namespace game {

struct TownStats;

class FinishPanel final : public eng::Cloneable<FinishPanel, eng::Behaviour> {
public:
    eng::Ref<eng::Object> panel; // shown while open
    eng::Ref<eng::UiLabel> timeTxt;
    eng::Ref<eng::UiLabel> wrecksTxt;
    eng::Ref<eng::UiLabel> moneyTxt;
    eng::Ref<eng::UiButton> closeButton;
    eng::Ref<eng::UiButton> nextButton; // "Next town"
    eng::Ref<eng::UiLabel> nextLabel;

    void awake() override;

    void Show(const TownStats& stats);
    void Close();
    // Travels to the town after this one (nothing when there is none).
    void NextTown();
    bool isOpen() const;

    // "12:05" for 12 minutes 5 seconds, "1:02:03" from an hour on.
    static std::string formatPlayTime(double seconds);
    // "12,600": thousands set apart, as the money reads at a glance.
    static std::string formatCount(long long value);
};

} // namespace game
