/*
 * Runs a real-time countdown for a visitor of the matching kind and mirrors it in a fill image.
 * StartPreparing launches the routine and keeps its handle in preparing, through which
 * StopPreparing can cancel it before the arrival event fires.
 */
#include "game/economy/trigger_point.h"

#include "engine/tween/tween.h"
#include "game/core/game_manager.h"

namespace game {

void TriggerPoint::StartPreparing(bool _forPlayer) {
    // The handle doubles as the busy flag, so a repeated entry cannot start a second countdown.
    if (_forPlayer != forPlayer || preparing) return;
    preparing = eng::startRoutine(*this, PreparingRoutine());
}

eng::Routine TriggerPoint::PreparingRoutine() {
    const float delay = GameManager::instance->delayOnTriggerPreparing;
    if (fillerImg) {
        fillerImg->setFillAmount(0);
        eng::tween::kill(*fillerImg);
        eng::tween::fill(*fillerImg, 1, delay).ease(eng::Ease::Linear);
    }
    co_await eng::WaitRealSeconds{delay};
    actionAfterStopOnTrigger.invoke();
    // Cleared at the end, so a later leave finds no routine and fires no leave event.
    preparing = {};
}

void TriggerPoint::StopPreparing(bool _forPlayer) {
    if (_forPlayer != forPlayer || !preparing) return;
    eng::stopRoutine(*this, preparing);
    actionAfterLeaveTrigger.invoke();
    if (fillerImg) {
        eng::tween::kill(*fillerImg);
        eng::tween::fill(*fillerImg, 0, 0.2f);
    }
}

} // namespace game
