/*
 * Two endless routines share one int: the ramp raises it, and the paying loop reads it through a
 * reference at each step, so the int must outlive both.
 */
#include "game/economy/construction_paying.h"

#include "game/core/game_manager.h"
#include "game/economy/construction.h"

namespace game {

eng::Routine rampPerStepAmount(int& perStep) {
    perStep = GameManager::instance->moneyCountPerTransfer;
    for (;;) {
        co_await eng::WaitRealSeconds{GameManager::instance->duplicationOfMoneyTransferInSeconds};
        // Growth is linear: with a transfer amount of 10 the step goes 10, 20, 30.
        perStep += GameManager::instance->moneyCountPerTransfer;
    }
}

eng::Routine payIntoConstruction(eng::Ref<Construction> site, const int& perStep,
                                 std::function<void()> stopPaying) {
    for (;;) {
        if (site && GameManager::instance->playerMoneyAmount > 0) site->AddMoneyToConstruction(perStep);
        if (!site || !site->object().activeInHierarchy()) {
            stopPaying();
            co_return;
        }
        co_await eng::WaitRealSeconds{GameManager::instance->sendMoneyEverySeconds};
    }
}

} // namespace game
