/*
 * Runs the dock's wait as a single routine whose handle also tells whether the truck is in: a
 * second start or a stop without a start does nothing.
 */
#include "game/economy/building_port.h"

#include "engine/tween/tween.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"

namespace game {

void BuildingPort::onEnable() {
    eng::tween::punchScale(object(), ReducedMotion::of(engine()).punch(eng::Vec3(0.3f)), 0.5f, 10, 1);
}

void BuildingPort::StartPreparing() {
    if (preparing) return;
    preparing = eng::startRoutine(*this, PreparingRoutine());
}

eng::Routine BuildingPort::PreparingRoutine() {
    co_await eng::WaitRealSeconds{GameManager::instance->delayOnPortPreparing};
    actionAfterStopOnPort.invoke();
}

void BuildingPort::StopPreparing() {
    if (!preparing) return;
    eng::stopRoutine(*this, preparing);
    actionAfterLeavePort.invoke();
}

void BuildingPort::ChangePortIndicatorColor_Normal() {
    changeIndicatorColor(normalColor);
}

void BuildingPort::ChangePortIndicatorColor_Warning() {
    changeIndicatorColor(warningColor);
}

void BuildingPort::changeIndicatorColor(eng::Color to) {
    // Compared with the colour shown now, so a request made in mid-fade still gets its own fade.
    if (!portIndicator || eng::approxEqual(portIndicator->color, to)) return;
    // The running fade goes first, or two would write the colour at once.
    eng::tween::kill(*portIndicator);
    eng::tween::color(*portIndicator, to, 0.3f);
}

} // namespace game
