#pragma once
// One short line that tells a new player what the tutorial's current step wants ("Drive over
// the cash"). It follows the step number each frame; from the first step without a line (the
// tutorial's end) on it stays hidden.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class TutorialHint final : public eng::Cloneable<TutorialHint, eng::Behaviour> {
public:
    // Lines are catalogue keys (game/ui/texts.h), shown in the player's language.
    std::vector<std::string> hints; // entry k: the line for step k
    // At the buy step, while the balance pays no upgrade: what to do about it.
    std::string shortOfMoney;
    eng::Ref<eng::UiLabel> label;
    eng::Ref<eng::Object> view; // the banner shown with a line, hidden without

    void start() override { show(); }
    void update() override { show(); }

    // The line's key for a step; empty when the step has none.
    std::string hintFor(int step) const;
    // Shows the step's line now (also after a change of language while the game stands still).
    void show();
};

} // namespace game
