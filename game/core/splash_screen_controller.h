#pragma once
// The start-up screen: sets the frame rate, starts analytics, reports that play has
// started and one real second later replaces itself with the game scene: the town the player
// was last in. Where the device asks for a tap first (the browser lets sound start only from
// one), the prompt reads "Tap to play" from the start and the game scene loads on the first
// tap or Enter/Space, and not before that second is over.

#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace eng {
class UiLabel;
}

namespace game {

class SplashScreenController final : public eng::Cloneable<SplashScreenController, eng::Behaviour> {
public:
    static constexpr int kGameSceneIndex = 1;

    int targetFrameRate = 60;
    eng::Ref<eng::UiLabel> tapPrompt; // shows "Tap to play" when a tap is wanted

    bool waitingForTap() const { return waitingForTap_; }

    void awake() override;
    void start() override;

private:
    void update() override;
    eng::Routine LoadGame();

    bool tapped_ = false;
    bool waitingForTap_ = false;
    std::string promptText_; // what the prompt said before it asked for a tap
};

} // namespace game
