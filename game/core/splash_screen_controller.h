#pragma once
// The start-up screen: sets the frame rate, starts analytics, reports that play has
// started and one real second later replaces itself with the game scene.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace game {

class SplashScreenController : public eng::Cloneable<SplashScreenController, eng::Behaviour> {
public:
    static constexpr int kGameSceneIndex = 1;

    int targetFrameRate = 60;

    void awake() override;
    void start() override;

private:
    eng::Routine LoadGame();
};

} // namespace game
