#pragma once
// The truck's dock at a building: after the truck has waited in it long enough it fires
// its event; when the truck leaves, whether the wait had ended or not, it fires the leave
// event. The ground marking turns between its normal and warning colours on request.

#include "engine/core/color.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class BuildingPort final : public eng::Cloneable<BuildingPort, eng::Behaviour> {
public:
    eng::SceneEvent actionAfterStopOnPort;
    eng::SceneEvent actionAfterLeavePort;
    // Stays set after the wait ends, until the truck leaves.
    eng::RoutineHandle preparing;
    eng::Ref<eng::UiSprite> portIndicator;
    eng::Color normalColor;
    eng::Color warningColor;

    void onEnable() override;

    void StartPreparing();
    void StopPreparing();
    void ChangePortIndicatorColor_Normal();
    void ChangePortIndicatorColor_Warning();

private:
    eng::Routine PreparingRoutine();
    void changeIndicatorColor(eng::Color to);
};

} // namespace game
