#include "game/ui/guide.h"

#include <algorithm>
#include <limits>

#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/economy/cash_place.h"
#include "game/economy/construction.h"
#include "game/economy/upgrade_building.h"
#include "game/traffic/car.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/truck/truck_controller.h"
#include "game/ui/indicator.h"
#include "game/ui/tutorial_controller.h"

namespace game {

namespace {
constexpr const char* kKindNames[Guide::kKinds] = {"Sell", "Collect", "Upgrade", "Build", "Clean", "Ram"};
constexpr double kSameVisit = 3; // seconds: things done closer together count once
constexpr float kKeepRamTarget =
    1.5f; // the car shown stays shown while at most this much farther than the nearest

// The guide takes over where the tutorial ends; before that (also in a game with the
// tutorial switched off, which starts nobody leading) it stays quiet, except at the buy step
// while the balance pays no upgrade, where the tutorial's own arrow has nowhere to lead.
bool tutorialLeads() {
    const TutorialController* tutorial = TutorialController::instance.get();
    if (!tutorial) return true;
    const int step = tutorial->activeTutorialIndex;
    if (step == TutorialStep::kFirstUpgrade && GameManager::instance &&
        !GameManager::instance->CanPayAnUpgrade())
        return false;
    return step < TutorialStep::kDone;
}

float flat(eng::Vec3 a, eng::Vec3 b) {
    return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
}
} // namespace

std::string Guide::keyFor(Kind k) {
    return std::string("guideDone") + kKindNames[static_cast<int>(k)];
}

void Guide::start() {
    for (int k = 0; k < kKinds; ++k)
        done_[static_cast<std::size_t>(k)] =
            SaveSystemManager::LoadField(keyFor(static_cast<Kind>(k)), 0, 0, kMostCounted);
    lastDone_.fill(-std::numeric_limits<double>::infinity());
}

bool Guide::seemsStuck() const {
    return now_ - lastProgress_ > kStuckSeconds;
}

void Guide::did(Kind k) {
    const auto i = static_cast<std::size_t>(k);
    lastProgress_ = now_;
    if (now_ - lastDone_[i] < kSameVisit) {
        lastDone_[i] = now_;
        return;
    }
    lastDone_[i] = now_;
    if (done_[i] >= kMostCounted) return;
    ++done_[i];
    SaveSystemManager::SaveField(keyFor(k), done_[i]);
}

void Guide::noteProgress() {
    const GameManager& gm = *GameManager::instance;
    const int upgrades = gm.speedUpgradeIndex + gm.capacityUpgradeIndex + gm.levelUpgradeIndex;
    int paid = 0;
    for (const Construction* site : scene().findAll<Construction>())
        paid += site->constructionHaveItems;
    int litter = 0;
    for (const Garbage* pile : scene().findAll<Garbage>())
        litter += pile->object().activeInHierarchy() ? 1 : 0;
    if (seen_) {
        if (gm.playerCarAmount > cars_) did(Kind::Ram);
        if (gm.playerCarAmount < cars_) did(Kind::Sell);
        if (upgrades > upgrades_) did(Kind::Upgrade);
        if (paid > paid_) did(Kind::Build);
        if (litter < litter_) did(Kind::Clean);
        if (gm.playerMoneyAmount > money_) did(Kind::Collect);
    }
    seen_ = true;
    money_ = gm.playerMoneyAmount;
    cars_ = gm.playerCarAmount;
    upgrades_ = upgrades;
    paid_ = paid;
    litter_ = litter;
}

std::vector<Guide::Pick> Guide::choose() const {
    std::vector<Pick> picks;
    const GameManager& gm = *GameManager::instance;
    const TruckController& truck = *TruckController::instance;
    const eng::Vec3 at = truck.transform().position();
    auto ref = [](const eng::Object& o) { return eng::Ref<eng::Object>(const_cast<eng::Object*>(&o)); };

    // A full truck can only sell.
    const bool full = gm.playerCarAmount >= gm.carMaxCapacity;
    const eng::Ref<eng::Object> intake =
        truck.shredderIndicator ? truck.shredderIndicator->target : eng::Ref<eng::Object>();
    if (full && intake) {
        picks.push_back({Kind::Sell, intake});
        return picks;
    }

    for (const CashPlace* cash : scene().findAll<CashPlace>())
        if (cash->moneyCollector && cash->moneyCollector->transform().childCount() > 0)
            picks.push_back({Kind::Collect, ref(cash->object())});

    if (gm.CanPayAnUpgrade() && GameController::instance && GameController::instance->upgradeBuilding &&
        GameController::instance->upgradeBuilding->activeInHierarchy()) {
        const UpgradeBuilding* station =
            GameController::instance->upgradeBuilding->getComponentInChildren<UpgradeBuilding>();
        if (station) picks.push_back({Kind::Upgrade, ref(station->object())});
    }

    // The nearest open site the balance finishes, else the one that needs least.
    const Construction* best = nullptr;
    int bestNeed = std::numeric_limits<int>::max();
    for (const Construction* site : scene().findAll<Construction>()) {
        if (site->unlocked || !site->object().activeInHierarchy()) continue;
        const int need = site->constructionPrice - site->constructionHaveItems;
        if (need <= 0 || need > gm.playerMoneyAmount) continue;
        if (need < bestNeed) {
            best = site;
            bestNeed = need;
        }
    }
    if (best) picks.push_back({Kind::Build, ref(best->object())});

    for (const UbaniCleaner* cleaner : scene().findAll<UbaniCleaner>())
        if (cleaner->ubanOpened && !cleaner->cleaned && cleaner->garbagePlace)
            picks.push_back({Kind::Clean, cleaner->garbagePlace});

    if (gm.playerCarAmount > 0 && intake) {
        // Carrying some: ram on while a car is near, else sell what is on board.
        bool carNear = false;
        for (const Car* car : scene().findAll<Car>())
            if (!car->destroyed && !car->onTruck && flat(car->transform().position(), at) < 35)
                carNear = true;
        if (!carNear) picks.push_back({Kind::Sell, intake});
    }

    const Car* nearest = nullptr;
    float nearestD = std::numeric_limits<float>::max();
    for (const Car* car : scene().findAll<Car>()) {
        if (car->onTruck || !car->object().activeInHierarchy()) continue;
        const float d = flat(car->transform().position(), at);
        if (d < nearestD) {
            nearest = car;
            nearestD = d;
        }
    }
    // The car the arrow already points at stays the one to ram while it is about as near as the
    // nearest: with the traffic moving, an arrow that swings from car to car is hard to follow.
    if (nearest && kind_ == Kind::Ram && target_ && target_.get() != &nearest->object())
        if (const Car* held = target_->getComponent<Car>();
            held && !held->onTruck && held->object().activeInHierarchy() &&
            flat(held->transform().position(), at) < nearestD * kKeepRamTarget)
            nearest = held;
    if (nearest) picks.push_back({Kind::Ram, ref(nearest->object())});
    return picks;
}

void Guide::point(const eng::Ref<eng::Object>& at) {
    TruckController* truck = TruckController::instance.get();
    if (truck && truck->tutorialIndicator) truck->tutorialIndicator->target = at;
    if (PlayerController* player = PlayerController::instance.get(); player && player->tutorialIndicator)
        player->tutorialIndicator->target = at;
    pointing_ = static_cast<bool>(at);
}

void Guide::update() {
    now_ += time().unscaledDeltaTime;
    if (!GameManager::instance || !TruckController::instance) return;
    if (tutorialLeads()) {
        // The tutorial has the arrow; the guide only keeps count of what the player does.
        if (pointing_) {
            // Handing back in the middle of a step: the arrows go back to the step's marker.
            const TutorialController* tutorial = TutorialController::instance.get();
            point(tutorial && tutorial->activeTutorialPoint
                      ? eng::Ref<eng::Object>(&tutorial->activeTutorialPoint->object())
                      : eng::Ref<eng::Object>());
            pointing_ = false;
        }
        line_.clear();
        kind_ = Kind::None;
        seen_ = false;
        lastProgress_ = now_;
        return;
    }
    if (now_ < nextLook_) return;
    nextLook_ = now_ + kLookEvery;
    noteProgress();

    // The first thing worth doing that the player has not yet done a few times; when they seem
    // stuck, the first of all.
    const std::vector<Pick> picks = choose();
    Pick pick;
    if (seemsStuck() && !picks.empty()) {
        pick = picks.front();
    } else {
        for (const Pick& p : picks)
            if (timesDone(p.kind) < kFadeAfter) {
                pick = p;
                break;
            }
    }
    const bool show = pick.kind != Kind::None;
    kind_ = show ? pick.kind : Kind::None;
    target_ = show ? pick.target : eng::Ref<eng::Object>();
    const auto i = static_cast<std::size_t>(pick.kind);
    line_ = show && i < lines.size() ? lines[i] : std::string();
    if (show || pointing_) point(target_);
}

} // namespace game
