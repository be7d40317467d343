#pragma once
// A waiting area for the truck or for the character on foot: standing in it fills a
// progress image; once full it fires its event. Leaving before that fires the leave event
// and empties the image again.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class TriggerPoint final : public eng::Cloneable<TriggerPoint, eng::Behaviour> {
public:
    bool forPlayer = false; // true: the character on foot; false: the truck
    eng::SceneEvent actionAfterStopOnTrigger;
    eng::SceneEvent actionAfterLeaveTrigger;
    eng::RoutineHandle preparing;
    eng::Ref<eng::UiImage> fillerImg;

    void StartPreparing(bool _forPlayer);
    void StopPreparing(bool _forPlayer);

private:
    eng::Routine PreparingRoutine();
};

} // namespace game
