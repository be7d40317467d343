/*
 * Splits paying into two routines joined by one number: the ramp raises the amount per step while
 * the loop reads it for each payment. SitesStoodIn decides which site the loop is started for when
 * pads overlap.
 */
#include "game/economy/construction_paying.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/economy/construction.h"

namespace game {

// The reference must outlive the routine. A transfer amount of 5 gives 5, 10, 15 and so on.
eng::Routine rampPerStepAmount(int& perStep) {
    perStep = GameManager::instance->moneyCountPerTransfer;
    for (;;) {
        co_await eng::WaitRealSeconds{GameManager::instance->duplicationOfMoneyTransferInSeconds};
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

bool SitesStoodIn::enter(Construction& site) {
    // Erasing before appending keeps one entry per site and makes a re-entered one the newest;
    // gone sites drop out too.
    std::erase_if(sites_, [&](const eng::Ref<Construction>& s) { return !s || s.get() == &site; });
    sites_.emplace_back(&site);
    if (paying_) return false;
    paying_ = eng::Ref<Construction>(&site);
    return true;
}

bool SitesStoodIn::paying() const {
    return static_cast<bool>(paying_);
}

void SitesStoodIn::clear() {
    sites_.clear();
    paying_ = {};
}

Construction* SitesStoodIn::leave(const Construction* site) {
    std::erase_if(sites_, [&](const eng::Ref<Construction>& s) { return !s || s.get() == site; });
    // A paid site that is gone makes paying_ empty, so the search for the next goes ahead.
    if (paying_ && paying_.get() != site) return nullptr;
    paying_ = {};
    for (const eng::Ref<Construction>& next : sites_)
        if (next->object().activeInHierarchy() && next->constructionHaveItems < next->constructionPrice) {
            paying_ = next;
            return next.get();
        }
    return nullptr;
}

} // namespace game
