#pragma once
// The step-by-step tutorial. Gameplay reports a finished step with
// OnCompleteTutorialStep(step, true, true); a report for any step but the active one is
// dropped (the steps are named in tutorial_steps.h). The step number is saved, and the arrows on the truck
// and the character point at the active step's marker.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/ui/tutorial_point.h"
#include "game/ui/tutorial_steps.h"

namespace game {

class TutorialController final : public eng::Cloneable<TutorialController, eng::Behaviour> {
public:
    static constexpr const char* kStepKey = "activeTutorialIndex";

    static eng::Ref<TutorialController> instance;

    std::vector<int> playerTutorialIndexes; // steps the character's arrow points at
    std::vector<int> busTutorialIndexes;    // steps the truck's arrow points at
    std::vector<eng::Ref<TutorialPoint>> allTutorialPoints;
    eng::Ref<TutorialPoint> activeTutorialPoint;
    int activeTutorialIndex = 0;

    void awake() override;
    void onEnable() override;

    void FindActiveTutorialPoint();
    // A negative `_index` completes whatever step is active.
    void OnCompleteTutorialStep(int _index, bool findInstantly, bool saveStep);
};

} // namespace game
