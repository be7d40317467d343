#include "game/autopilot/autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "engine/core/det_math.h"
#include "engine/physics/volume.h"
#include "engine/scene/scene.h"
#include "engine/ui/joystick.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/town_finish.h"
#include "game/core/towns.h"
#include "game/economy/building_port.h"
#include "game/economy/cash_place.h"
#include "game/economy/construction.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"
#include "game/traffic/car.h"
#include "game/traffic/garbage.h"
#include "game/traffic/ramp.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_stop_point.h"
#include "game/ui/finish_panel.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/settings_panel.h"
#include "game/ui/town_travel.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

constexpr double kChooseEvery = 0.2;   // seconds between fresh looks at the town
constexpr float kRampHalf = 3.6f;      // half the diagonal of the ramp's trigger
constexpr double kCensusEvery = 2.5;   // seconds between walks over the whole scene (new cars, new sites)
constexpr double kStuckWindow = 1.5;   // with the stick held, this long without...
constexpr float kStuckDistance = 1.2f; // ...getting this far from where it stood is stuck
constexpr double kEscapeSeconds = 0.8; // how long the way out of a jam is driven
constexpr float kRouteDrift = 4;       // a target that moved this far gets a new route
constexpr float kNearbyDirect = 9;     // this close, a target is steered at directly
constexpr int kStuckTriesBeforeWalking = 4;
constexpr double kIgnoreSeconds = 30;
constexpr double kUnloadStall = 5;
constexpr float kClimbing = 0.25f;    // the truck's height above the road when it starts up a car
constexpr double kPerchedTurning = 4; // seconds of turning round on a car's roof...
constexpr double kPerchedDriving = 6; // ...then of driving on, while the truck stays high
constexpr double kUnloadPause = 6;
constexpr double kFinishedHold = 3; // everything done for this long: the town is finished
constexpr float kInf = std::numeric_limits<float>::max();

eng::Vec3 flat(eng::Vec3 v) {
    return {v.x, 0, v.z};
}

eng::Vec3 rotateY(eng::Vec3 v, float degrees) {
    const float a = glm::radians(degrees);
    const float c = eng::dmath::cos(a), s = eng::dmath::sin(a);
    return {v.x * c + v.z * s, 0, -v.x * s + v.z * c};
}

// The price of the next level of a line, or kInf when it is bought out.
float nextPrice(const std::vector<int>& prices, int index) {
    const std::optional<int> price = GameManager::NextUpgradePrice(prices, index);
    return price ? static_cast<float>(*price) : kInf;
}

float upgradePrice(const GameManager& gm, GameController::UpgradeTypes type) {
    switch (type) {
    case GameController::UpgradeTypes::Speed:
        return nextPrice(gm.speedUpgradePrices, gm.speedUpgradeIndex);
    case GameController::UpgradeTypes::Capacity:
        return nextPrice(gm.capacityUpgradePrices, gm.capacityUpgradeIndex);
    case GameController::UpgradeTypes::Level:
        return nextPrice(gm.levelUpgradePrices, gm.levelUpgradeIndex);
    }
    return kInf;
}

float cheapestUpgrade(const GameManager& gm) {
    return std::min({nextPrice(gm.speedUpgradePrices, gm.speedUpgradeIndex),
                     nextPrice(gm.capacityUpgradePrices, gm.capacityUpgradeIndex),
                     nextPrice(gm.levelUpgradePrices, gm.levelUpgradeIndex)});
}

int upgradesBought(const GameManager& gm) {
    return gm.speedUpgradeIndex + gm.capacityUpgradeIndex + gm.levelUpgradeIndex + 3;
}

// A district's litter counts once the district is open; the cleaner sits above its places.
bool inOpenDistrict(const eng::Object& pile) {
    for (const eng::Transform* t = pile.transform().parent(); t; t = t->parent())
        if (const UbaniCleaner* cleaner = t->object().getComponent<UbaniCleaner>())
            return cleaner->ubanOpened;
    return true;
}

eng::Vec3 pileAt(const Garbage& pile) {
    for (const eng::Transform* look : pile.transform().children())
        if (look->object().activeSelf()) return look->position();
    return pile.transform().position();
}

int remaining(const Construction& site) {
    return site.constructionPrice - site.constructionHaveItems;
}

// The listed components that still exist on an active object.
template <class T> std::vector<T*> live(const std::vector<eng::Ref<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (const eng::Ref<T>& r : refs)
        if (T* t = r.get(); t && t->object().activeInHierarchy()) out.push_back(t);
    return out;
}

template <class T> T* first(const std::vector<eng::Ref<T>>& refs) {
    for (const eng::Ref<T>& r : refs)
        if (T* t = r.get(); t && t->object().activeInHierarchy()) return t;
    return nullptr;
}

template <class T> void collect(eng::Object& o, std::vector<eng::Ref<T>>& out) {
    if (T* t = o.getComponent<T>()) out.emplace_back(t);
}

void walkActive(eng::Transform& t, const std::function<void(eng::Object&)>& fn) {
    if (!t.object().activeSelf()) return;
    fn(t.object());
    for (eng::Transform* child : t.children())
        walkActive(*child, fn);
}

} // namespace

Autopilot::Autopilot(eng::Engine& engine)
    : engine_(engine), thumb_(engine), route_(engine, 1.4f), walkRoute_(engine, 0.4f) {}

void Autopilot::takeCensus() {
    census_ = Census{};
    auto visit = [this](eng::Object& o) {
        collect(o, census_.sites);
        collect(o, census_.cleaners);
        collect(o, census_.cashPlaces);
        collect(o, census_.intakes);
        collect(o, census_.stations);
        collect(o, census_.stops);
        collect(o, census_.cars);
        collect(o, census_.piles);
        collect(o, census_.ramps);
    };
    for (eng::Transform* root : engine_.scene().roots())
        walkActive(*root, visit);
    // A ramp throws the truck into the air: the autopilot drives round them.
    std::vector<eng::Vec3> ramps;
    for (const Ramp* ramp : live(census_.ramps)) {
        // Round the ramp's trigger, where the jump starts.
        eng::Vec3 c = ramp->transform().position();
        if (const eng::BoxVolume* box = ramp->object().getComponent<eng::BoxVolume>())
            c = ramp->transform().transformPoint(box->center());
        ramps.push_back(flat(c));
    }
    route_.setAvoid(std::move(ramps), rampRadius());
}

// Every volume the truck carries sets a ramp off, the magnet's sphere too.
float Autopilot::rampRadius() const {
    const float magnet = GameManager::instance ? GameManager::instance->magnetRange : 4.0f;
    return kRampHalf + magnet + 0.5f;
}

// `dir`, or the nearest turn of it that does not lead onto a ramp within the next few metres.
eng::Vec3 Autopilot::safeDirection(eng::Vec3 at, eng::Vec3 dir, float side) const {
    for (float turn : {0.0f, 50.0f, 100.0f, 150.0f, -50.0f, -100.0f, -150.0f, 180.0f}) {
        const eng::Vec3 d = rotateY(dir, turn * side);
        if (!route_.crossesAvoided(at, at + d * 10.0f)) return d;
    }
    return dir;
}

bool Autopilot::ignored(const eng::Object* o) {
    std::erase_if(ignored_, [this](const Ignored& i) { return i.until <= seconds_ || !i.what; });
    for (const Ignored& i : ignored_)
        if (i.what.get() == o) return true;
    return false;
}

bool Autopilot::nearRamp(eng::Vec3 p) const {
    for (const Ramp* ramp : live(census_.ramps))
        if (flatDistance(p, ramp->transform().position()) < rampRadius() + 8.0f) return true;
    return false;
}

void Autopilot::onStage(eng::Stage stage) {
    // After the frame: what the game shows now decides the input the next frame reads.
    if (stage != eng::Stage::EndOfFrame || !enabled_) return;
    seconds_ += engine_.time().unscaledDeltaTime;
    if (!TruckController::instance || !GameManager::instance || !TutorialController::instance) {
        thumb_.release();
        return;
    }
    if (currentTown().number != town_) newTown(currentTown().number);
    if (censusTruck_ != TruckController::instance.get() || seconds_ >= nextCensus_) {
        censusTruck_ = TruckController::instance.get();
        nextCensus_ = seconds_ + kCensusEvery;
        takeCensus();
    }
    if (seconds_ >= nextMilestoneCheck_) {
        nextMilestoneCheck_ = seconds_ + 0.25;
        noteMilestones();
    }
    lost_.look(engine_, seconds_);
    frame();
}

// A new town: what was seen in the last one says nothing about this one.
void Autopilot::newTown(int number) {
    town_ = number;
    townDone_ = travelWanted_ = false;
    sitesKnown_.clear();
    lastStep_ = lastLevel_ = upgradesSeen_ = cleanedSeen_ = sitesSeen_ = builtSeen_ = -1;
    finishedSince_ = finishCardSince_ = panelSince_ = -1;
    goal_ = Goal{};
    goalKey_.clear();
    route_.clear();
    walkRoute_.clear();
    ignored_.clear();
    nextCensus_ = 0;
    censusTruck_ = nullptr;
    thumb_.release();
}

void Autopilot::milestone(const std::string& what) {
    std::string named = what;
    if (town_ > 1) {
        std::string town = currentTown().name;
        for (char& c : town)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        named = town + ": " + what;
    }
    milestones_.push_back({named, seconds_});
    if (onMilestone) onMilestone(milestones_.back());
}

void Autopilot::noteMilestones() {
    const GameManager& gm = *GameManager::instance;
    const int step = TutorialController::instance->activeTutorialIndex;
    const int level = GameController::instance ? GameController::instance->levelIndex : 0;
    const int upgrades = upgradesBought(gm);
    int cleaned = 0, cleaners = 0;
    for (const UbaniCleaner* c : live(census_.cleaners)) {
        ++cleaners;
        cleaned += c->cleaned ? 1 : 0;
    }
    int unpaid = 0;
    for (const Construction* site : live(census_.sites))
        unpaid += remaining(*site) > 0 ? 1 : 0;
    for (const eng::Ref<Construction>& site : census_.sites)
        if (site && std::find(sitesKnown_.begin(), sitesKnown_.end(), site) == sitesKnown_.end())
            sitesKnown_.push_back(site);
    std::erase_if(sitesKnown_, [](const eng::Ref<Construction>& s) { return !s; });
    // Buildings and house groups; an expansion counts as its district opening.
    int built = 0;
    for (const eng::Ref<Construction>& site : sitesKnown_)
        built += site->unlocked && !site->isExpandConstruction;

    if (lastStep_ >= 0 && lastStep_ < TutorialStep::kDone && step >= TutorialStep::kDone)
        milestone("tutorial done");
    if (upgradesSeen_ >= 0 && upgrades > upgradesSeen_)
        milestone(upgradesSeen_ == 0 ? "first upgrade" : "upgrade " + std::to_string(upgrades));
    if (lastLevel_ >= 0 && level > lastLevel_) milestone("district " + std::to_string(level) + " opened");
    if (cleanedSeen_ >= 0 && cleaned > cleanedSeen_)
        milestone("district cleaned (" + std::to_string(cleaned) + ")");
    if (builtSeen_ >= 0 && built > builtSeen_) milestone("site built (" + std::to_string(built) + ")");
    builtSeen_ = built;
    lastStep_ = step;
    upgradesSeen_ = upgrades;
    lastLevel_ = level;
    cleanedSeen_ = cleaned;
    sitesSeen_ = unpaid;

    view_.tutorialStep = step;
    view_.money = gm.playerMoneyAmount;
    view_.levelIndex = level;
    view_.districtsCleaned = cleaned;
    view_.districts = cleaners;

    // Every site paid and every district clean; or the town's own finish, which waits only for
    // the expansions and the districts (its card may take the autopilot on before the rest).
    const bool done =
        step >= TutorialStep::kDone &&
        ((unpaid == 0 && cleaned == cleaners) || (TownFinish::instance && TownFinish::instance->finished));
    if (!done) {
        finishedSince_ = -1;
    } else if (!finished_) {
        if (finishedSince_ < 0) finishedSince_ = seconds_;
        if (seconds_ - finishedSince_ >= kFinishedHold) {
            finishedSince_ = seconds_;
            if (!townDone_) {
                townDone_ = true;
                ++townsFinished_;
                milestone("town finished");
            }
            const Town* next = nextTown(currentTown(), engine_);
            travelWanted_ = next && !townFinished(*next);
            finished_ = !travelWanted_;
        }
    }
}

AutopilotView Autopilot::view() const {
    view_.seconds = seconds_;
    view_.doing = goal_.name;
    return view_;
}

void Autopilot::frame() {
    // A tap is a press in one frame and a lift in the next.
    if (thumb_.buttonPressed()) {
        thumb_.liftButton();
        return;
    }
    if (const UIController* ui = UIController::instance.get();
        ui && ui->inGamePanel && ui->inGamePanel->joystick)
        if (thumb_.holding() && !ui->inGamePanel->joystick->held()) thumb_.lost();
    if (handlePanel()) return;
    TruckController& truck = *TruckController::instance;
    PlayerController* character = PlayerController::instance.get();
    if (!truck.controllingByPlayer) {
        // On foot, or the station gliding the truck in.
        if (character && character->object().activeInHierarchy())
            walk();
        else
            thumb_.release();
        return;
    }
    if (seconds_ >= nextChoice_) {
        nextChoice_ = seconds_ + kChooseEvery;
        Goal next = chooseGoal();
        const std::string key =
            next.name + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(next.target.get()));
        if (key != goalKey_) {
            if (std::getenv("SCRAP_AUTOPILOT_TRACE")) {
                const eng::Vec3 p = TruckController::instance->transform().position();
                std::fprintf(stderr,
                             "[%7.1f] %s -> (%.0f,%.0f) truck (%.1f,%.1f,%.1f) money %d cars %d stack %d\n",
                             seconds_, next.name.c_str(), next.at.x, next.at.z, p.x, p.y, p.z,
                             GameManager::instance->playerMoneyAmount, GameManager::instance->playerCarAmount,
                             TruckController::instance->carStacker
                                 ? TruckController::instance->carStacker->transform().childCount()
                                 : -1);
            }
            goalKey_ = key;
            goalSince_ = seconds_;
            route_.clear();
            viaRoads_ = false;
            stuckOnGoal_ = 0;
            backOffUntil_ = -1;
            nearSince_ = -1;
            ramHealth_ = -1;
            if (next.target)
                if (const Car* car = next.target->getComponent<Car>()) ramHealth_ = car->health;
        }
        goal_ = std::move(next);
        if (std::getenv("SCRAP_AUTOPILOT_TRACE") && seconds_ - goalSince_ > 20 &&
            std::fmod(seconds_ - goalSince_, 10.0) < kChooseEvery) {
            const eng::Vec3 p = TruckController::instance->transform().position();
            std::fprintf(stderr,
                         "[%7.1f]   still %s: truck (%.1f,%.1f,%.1f) driving %d stuck %d route %d stack %d\n",
                         seconds_, goal_.name.c_str(), p.x, p.y, p.z,
                         TruckController::instance->controllingByPlayer ? 1 : 0, stuckOnGoal_,
                         route_.planned() ? 1 : 0,
                         TruckController::instance->carStacker
                             ? TruckController::instance->carStacker->transform().childCount()
                             : -1);
        }
    }
    drive(goal_);
}

bool Autopilot::handlePanel() {
    // The town's finish card: read it for a moment, then "Next town" while there is one to
    // play, else "Keep playing".
    if (const TownFinish* finish = TownFinish::instance.get();
        finish && finish->panel && finish->panel->isOpen()) {
        if (finishCardSince_ < 0) finishCardSince_ = seconds_;
        const FinishPanel& card = *finish->panel;
        const bool onward = card.nextButton && card.nextButton->object().activeInHierarchy() && [this] {
            const Town* n = nextTown(currentTown(), engine_);
            return n && !townFinished(*n);
        }();
        const eng::UiButton* tap = onward ? card.nextButton.get() : card.closeButton.get();
        if (seconds_ - finishCardSince_ > 2 && tap && thumb_.pressButton(tap->object())) return true;
        thumb_.release();
        return true;
    }
    finishCardSince_ = -1;
    if (travelWanted_ && travelOn()) return true;
    const UIController* ui = UIController::instance.get();
    const UpgradePanel* panel = ui && ui->inGamePanel ? ui->inGamePanel->upgradePanel.get() : nullptr;
    if (!panel || !panel->object().activeInHierarchy()) {
        panelSince_ = -1;
        tappedThisVisit_ = false;
        return false;
    }
    if (panelSince_ < 0) panelSince_ = seconds_;
    const double open = seconds_ - panelSince_;
    if (!tappedThisVisit_ && open > 0.6) {
        const GameManager& gm = *GameManager::instance;
        const UpgradeBtn* best = nullptr;
        float bestPrice = kInf;
        for (const eng::Ref<UpgradeBtn>& ref : panel->upgradeBtnsList) {
            const UpgradeBtn* btn = ref.get();
            if (!btn || !btn->interactable) continue;
            const float price = upgradePrice(gm, btn->upgradeType);
            if (price <= static_cast<float>(gm.playerMoneyAmount) && price < bestPrice) {
                best = btn;
                bestPrice = price;
            }
        }
        tappedThisVisit_ = true;
        if (best && thumb_.pressButton(best->object())) return true;
    }
    if (open < 1.2) { // the panel is still coming up, or the purchase settling
        thumb_.release();
        return true;
    }
    return false;
}

// A finished town whose card is not coming (it was shown before a restart): the settings'
// town row goes on, once the finish's tour is over.
bool Autopilot::travelOn() {
    const TownFinish* finish = TownFinish::instance.get();
    if (!finish || !finish->finished || finish->celebrating()) return false;
    const SettingsPanel* settings = nullptr;
    const TownTravel* row = nullptr;
    auto look = [&](eng::Object& o) {
        if (!settings) settings = o.getComponent<SettingsPanel>();
        if (!row) row = o.getComponent<TownTravel>();
    };
    for (eng::Transform* root : engine_.scene().roots())
        walkActive(*root, look);
    if (!settings) return false;
    const eng::UiButton* tap = !settings->isOpen() ? settings->gearButton.get()
                               : row && row->travelButton && row->travelButton->object().activeInHierarchy()
                                   ? row->travelButton.get()
                                   : settings->closeButton.get(); // nowhere to go after all
    if (tap && thumb_.pressButton(tap->object())) return true;
    return false;
}

Autopilot::Goal Autopilot::chooseGoal() {
    const UIController* ui = UIController::instance.get();
    const UpgradePanel* panel = ui && ui->inGamePanel ? ui->inGamePanel->upgradePanel.get() : nullptr;
    if (panel && panel->object().activeInHierarchy() && tappedThisVisit_) {
        Goal g{"leaving the station", Act::Pass};
        if (const UpgradeBuilding* station = first(census_.stations)) {
            const eng::Vec3 at = station->transform().position();
            const TutorialController& tc = *TutorialController::instance;
            eng::Vec3 entrance = at + eng::Vec3(9, 0, 0);
            if (tc.allTutorialPoints.size() > TutorialStep::kUpgradePanel &&
                tc.allTutorialPoints[TutorialStep::kUpgradePanel])
                entrance = flat(tc.allTutorialPoints[TutorialStep::kUpgradePanel]->transform().position());
            g.at = entrance + (entrance - flat(at)) * 0.8f;
        }
        return g;
    }
    const int step = TutorialController::instance->activeTutorialIndex;
    if (step < TutorialStep::kDone) return tutorialGoal(step);
    return freePlayGoal();
}

Autopilot::Goal Autopilot::tutorialGoal(int step) {
    const TutorialController& tc = *TutorialController::instance;
    const GameController* gc = GameController::instance.get();
    eng::Vec3 marker = flat(TruckController::instance->transform().position());
    if (tc.activeTutorialPoint) marker = flat(tc.activeTutorialPoint->transform().position());
    const eng::Vec3 truckAt = TruckController::instance->transform().position();
    switch (step) {
    case TutorialStep::kFirstMoney: { // the money pile: over every item of it
        Goal g{"tutorial: money pile", Act::Pass, marker};
        float best = kInf;
        if (gc && gc->tutorialMoney)
            for (const eng::Transform* item : gc->tutorialMoney->transform().children()) {
                if (!item->object().activeSelf()) continue;
                const float d = flatDistance(item->position(), truckAt);
                if (d < best) {
                    best = d;
                    g.at = flat(item->position());
                }
            }
        return g;
    }
    case TutorialStep::kFirstWreck: { // the tutorial car: ram it, then let the magnet take its wreck
        if (gc && gc->tutorialCar)
            if (const Car* car = gc->tutorialCar->getComponent<Car>()) {
                Goal g{car->destroyed ? "tutorial: wreck" : "tutorial: car",
                       car->destroyed ? Act::Pick : Act::Ram, flat(gc->tutorialCar->transform().position())};
                g.target = eng::Ref<eng::Object>(gc->tutorialCar.get());
                return g;
            }
        return Goal{"tutorial: car", Act::Stand, marker};
    }
    case TutorialStep::kCashCollected: { // the cash place: collect every item the press put there
        for (const CashPlace* cash : live(census_.cashPlaces)) {
            if (!cash->moneyCollector || cash->moneyCollector->transform().childCount() == 0) continue;
            return Goal{"tutorial: cash", Act::Pass,
                        flat(cash->moneyCollector->transform().child(0).position())};
        }
        return Goal{"tutorial: cash place", Act::Stand, marker, 2.5f};
    }
    case TutorialStep::kUpgradePanel:
    case TutorialStep::kFirstUpgrade: {
        Goal g{"tutorial: upgrade station", Act::Station, marker};
        if (const UpgradeBuilding* station = first(census_.stations))
            g.at = flat(station->transform().position());
        return g;
    }
    default: // 1 the exchange's site, 3 the intake, 5 beside the station: stand on the marker
        return Goal{"tutorial: step " + std::to_string(step), Act::Stand, marker, 1.2f};
    }
}

Autopilot::Goal Autopilot::freePlayGoal() {
    const GameManager& gm = *GameManager::instance;
    const TruckController& truck = *TruckController::instance;
    const eng::Vec3 truckAt = truck.transform().position();
    const int money = gm.playerMoneyAmount;

    // Somewhere the truck could not get to: park at the nearest stop, and the character walks on.
    if (wantWalk_) {
        const TruckStopPoint* best = nullptr;
        float bestD = kInf;
        for (const TruckStopPoint* stop : live(census_.stops)) {
            if (!stop->truckStopTriggerPoint || !stop->truckStopTriggerPoint->object().activeInHierarchy())
                continue;
            const float d = flatDistance(stop->transform().position(), walkGoal_.at);
            if (d < bestD) {
                best = stop;
                bestD = d;
            }
        }
        if (best) return Goal{"parking at a stop", Act::Stand, flat(best->transform().position()), 0.8f};
        wantWalk_ = false;
    }

    // Unload once full, and stay until the stack is empty.
    if (gm.playerCarAmount >= gm.carMaxCapacity) unloading_ = true;
    if (gm.playerCarAmount == 0) unloading_ = false;
    const BuildingPort* intake = first(census_.intakes);
    // Standing in the intake with nothing going in (the press waits for room on the cash place, or
    // for the truck to come in anew): off to do something else for a while, then back.
    if (gm.playerCarAmount != lastCarAmount_) {
        lastCarAmount_ = gm.playerCarAmount;
        carAmountSince_ = seconds_;
    }
    const bool inIntake = intake && flatDistance(truckAt, intake->transform().position()) < 2.5f;
    if (!inIntake) atIntakeSince_ = seconds_;
    if (unloading_ && inIntake && seconds_ - std::max(atIntakeSince_, carAmountSince_) > kUnloadStall) {
        unloadPausedUntil_ = seconds_ + kUnloadPause;
        carAmountSince_ = seconds_ + kUnloadPause;
    }
    if (unloading_ && intake && seconds_ >= unloadPausedUntil_)
        return Goal{"unloading wrecks", Act::Stand, flat(intake->transform().position()), 1.5f};

    // Cash lying on the cash place.
    for (const CashPlace* cash : live(census_.cashPlaces)) {
        if (!cash->moneyCollector || cash->moneyCollector->transform().childCount() == 0) continue;
        return Goal{"collecting cash", Act::Pass,
                    flat(cash->moneyCollector->transform().child(0).position())};
    }

    // The next site: the one with the least left to pay.
    const Construction* site = nullptr;
    for (const Construction* c : live(census_.sites))
        if (remaining(*c) > 0 && (!site || remaining(*c) < remaining(*site))) site = c;
    const float siteLeft = site ? static_cast<float>(remaining(*site)) : kInf;

    // An upgrade, when it is cheap next to what the site still needs.
    const float upgrade = cheapestUpgrade(gm);
    if (upgrade <= static_cast<float>(money) && upgrade * 2 <= siteLeft)
        if (const UpgradeBuilding* station = first(census_.stations))
            return Goal{"buying an upgrade", Act::Station, flat(station->transform().position())};

    if (site && static_cast<float>(money) >= siteLeft) {
        Goal g{"paying " + site->object().name(), Act::Stand, flat(site->transform().position()), 1.5f};
        g.target = eng::Ref<eng::Object>(&site->object());
        g.onFoot = true;
        return g;
    }

    // Litter in an open district.
    const Garbage* pile = nullptr;
    float pileDistance = kInf;
    for (const Garbage* g : live(census_.piles)) {
        if (g->pickedUp || !inOpenDistrict(g->object()) || nearRamp(pileAt(*g)) || ignored(&g->object()))
            continue;
        const float d = flatDistance(pileAt(*g), truckAt);
        if (d < pileDistance) {
            pile = g;
            pileDistance = d;
        }
    }
    if (pile) {
        Goal g{"sweeping litter", Act::Pass, flat(pileAt(*pile))};
        g.target = eng::Ref<eng::Object>(&pile->object());
        g.onFoot = true;
        return g;
    }

    // Cars: a wreck to pick up first, else the nearest car to ram.
    const Car* wreck = nullptr;
    const Car* car = nullptr;
    float wreckDistance = kInf, carDistance = kInf;
    for (const Car* c : live(census_.cars)) {
        if (c->onTruck || nearRamp(c->transform().position()) || ignored(&c->object())) continue;
        if (c->transform().position().y < -1) continue; // fallen off the town's edge
        const float d = flatDistance(c->transform().position(), truckAt);
        if (c->destroyed) {
            if (c->canBeStacked && d < wreckDistance) {
                wreck = c;
                wreckDistance = d;
            }
        } else if (c->health > 0 && d < carDistance) {
            car = c;
            carDistance = d;
        }
    }
    if (wreck && wreckDistance < 60) {
        Goal g{"picking up a wreck", Act::Pick, flat(wreck->transform().position())};
        g.target = eng::Ref<eng::Object>(&wreck->object());
        return g;
    }
    if (car) {
        Goal g{"ramming a car", Act::Ram, flat(car->transform().position())};
        g.target = eng::Ref<eng::Object>(&car->object());
        return g;
    }
    if (gm.playerCarAmount > 0 && intake && seconds_ >= unloadPausedUntil_) {
        unloading_ = true;
        return Goal{"unloading wrecks", Act::Stand, flat(intake->transform().position()), 1.5f};
    }
    return Goal{"waiting", Act::Stand, flat(truckAt), 100};
}

// The last guard against a ramp: a push that would take the truck onto one within a few metres
// turns aside.
void Autopilot::steerSafely(eng::Vec3 from, eng::Vec3 to, float strength) {
    eng::Vec3 dir = flat(to - from);
    if (glm::length(dir) < 1e-3f) return thumb_.release();
    dir = glm::normalize(dir);
    if (route_.crossesAvoided(from, from + dir * 6.0f) && !route_.crossesAvoided(from, from))
        dir = safeDirection(from, dir, 1);
    thumb_.steerAlong(dir, strength);
}

void Autopilot::steerOnRoute(eng::Vec3 from, const Goal& goal, eng::Vec3 target, float strength) {
    if (flatDistance(from, target) < kNearbyDirect && route_.clearLine(from, target)) {
        steerSafely(from, target, strength);
        return;
    }
    if (!route_.planned() || flatDistance(route_.goal(), target) > kRouteDrift) {
        route_.plan(from, target, viaRoads_);
        if (std::getenv("SCRAP_AUTOPILOT_ROUTES")) {
            std::fprintf(stderr, "[%7.1f]   route from (%.1f,%.1f):", seconds_, from.x, from.z);
            for (const eng::Vec3& p : route_.points())
                std::fprintf(stderr, " (%.1f,%.1f)", p.x, p.z);
            std::fprintf(stderr, "\n");
        }
    }
    (void)goal;
    steerSafely(from, route_.next(from), strength);
}

bool Autopilot::stuck(eng::Vec3 at) {
    if (!thumb_.holding()) {
        watchFrom_ = at;
        watchSince_ = seconds_;
        return false;
    }
    // The window runs from the last time the truck got clear of where it was, so a truck that
    // stops just after a look is found within the window, not within two of them. Up on a car's
    // roof the truck may move and still get nowhere: that counts as no progress too.
    if (flatDistance(at, watchFrom_) >= kStuckDistance && at.y <= 0.9f) {
        watchFrom_ = at;
        watchSince_ = seconds_;
        return false;
    }
    if (seconds_ - watchSince_ < kStuckWindow) return false;
    watchFrom_ = at;
    watchSince_ = seconds_;
    return true;
}

void Autopilot::drive(const Goal& goal) {
    TruckController& truck = *TruckController::instance;
    const eng::Vec3 at = truck.transform().position();
    if (escapeUntil_ > seconds_) {
        thumb_.steerAlong(escapeDir_);
        return;
    }
    // Up on a car the nose finds no ground and the truck cannot drive, only turn: it turns round
    // and round, so its front and its magnet sweep over the car below until the car bursts and
    // the magnet takes the wreck from under it.
    // Still high after a few turns, the truck is not on a car (it rides a little high where a
    // fall left it): it drives on as usual for a while, then tries the turns again.
    const bool perched = at.y > kClimbing && at.y < 3;
    if (!perched)
        perchedSince_ = -1;
    else if (perchedSince_ < 0)
        perchedSince_ = seconds_;
    const double perchedFor =
        perched ? std::fmod(seconds_ - perchedSince_, kPerchedTurning + kPerchedDriving) : -1;
    if (perched && perchedFor < kPerchedTurning) {
        const float turn = 90.0f * static_cast<float>(static_cast<int>(perchedFor / 0.35));
        thumb_.steerAlong(rotateY(eng::Vec3(0, 0, 1), turn));
        return;
    }
    const GameManager& gm = *GameManager::instance;
    eng::Vec3 want = goal.at;
    switch (goal.act) {
    case Act::Stand:
        if (flatDistance(at, goal.at) < goal.within) {
            thumb_.release();
            stuck(at);
            return;
        }
        steerOnRoute(at, goal, goal.at, flatDistance(at, goal.at) < 4 ? 0.5f : 1.0f);
        break;
    case Act::Pass:
        steerOnRoute(at, goal, goal.at, 1);
        break;
    case Act::Station: {
        // In through the open side, which the entrance marker faces.
        const TutorialController& tc = *TutorialController::instance;
        eng::Vec3 entrance = goal.at + eng::Vec3(9, 0, 0);
        if (tc.allTutorialPoints.size() > TutorialStep::kUpgradePanel &&
            tc.allTutorialPoints[TutorialStep::kUpgradePanel])
            entrance = flat(tc.allTutorialPoints[TutorialStep::kUpgradePanel]->transform().position());
        const eng::Vec3 inward = glm::normalize(goal.at - entrance);
        const eng::Vec3 rel = flat(at) - goal.at;
        const float along = glm::dot(rel, -inward); // 0 at the centre, >0 toward the mouth
        const float across = glm::length(rel - (-inward) * along);
        const float depth = flatDistance(entrance, goal.at);
        if (along < depth + 1.5f && across < 2.5f) {
            steerSafely(at, goal.at, 0.8f);
        } else {
            const eng::Vec3 mouth = entrance - inward * 1.5f;
            if (flatDistance(at, mouth) < 2.0f)
                steerSafely(at, goal.at, 0.8f);
            else
                steerOnRoute(at, goal, mouth, 1);
        }
        break;
    }
    case Act::Ram:
    case Act::Pick: {
        const eng::Object* target = goal.target.get();
        const Car* car = target ? target->getComponent<Car>() : nullptr;
        if (!car) {
            thumb_.release();
            return;
        }
        const eng::Vec3 carAt = flat(target->transform().position());
        want = carAt;
        const float d = flatDistance(at, carAt);
        if (backOffUntil_ > seconds_) {
            const eng::Vec3 away = d > 0.1f ? flat(at) - carAt : -flat(truck.transform().forward());
            thumb_.steerAlong(safeDirection(at, glm::normalize(away), 1));
            return;
        }
        if (goal.act == Act::Ram && car->health < ramHealth_) { // a hit: back off for the next run-up
            ramHealth_ = car->health;
            backOffUntil_ = seconds_ + 0.45;
            return;
        }
        if (goal.act == Act::Pick) {
            // The magnet takes a wreck as it comes into range; one lying in range already needs a new
            // approach.
            if (d < gm.magnetRange + 0.5f) {
                if (nearSince_ < 0) nearSince_ = seconds_;
                if (seconds_ - nearSince_ > 0.8) {
                    nearSince_ = -1;
                    backOffUntil_ = seconds_ + 0.7;
                    return;
                }
            } else {
                nearSince_ = -1;
            }
        }
        steerOnRoute(at, goal, carAt, 1);
        break;
    }
    case Act::Walk:
        break;
    }
    if (stuck(at)) {
        ++escapes_;
        ++stuckOnGoal_;
        eng::Vec3 away = flat(at) - want;
        if (glm::length(away) < 0.1f) away = -truck.transform().forward();
        // Back away from where it wanted to go, a little to one side and then the other.
        const float side = escapes_ % 2 ? 1.0f : -1.0f;
        escapeDir_ = safeDirection(at, rotateY(glm::normalize(flat(away)), 50.0f * side), side);
        escapeUntil_ = seconds_ + kEscapeSeconds;
        viaRoads_ = true;
        route_.clear();
        // A car or wreck the truck keeps failing to reach is left alone for a while.
        if (stuckOnGoal_ >= kStuckTriesBeforeWalking && goal.target && !goal.onFoot)
            ignored_.push_back({goal.target, seconds_ + kIgnoreSeconds});
        if (stuckOnGoal_ >= kStuckTriesBeforeWalking && goal.onFoot) {
            // The truck cannot get there: park at the nearest stop and walk.
            const TruckStopPoint* best = nullptr;
            float bestD = kInf;
            for (const TruckStopPoint* stop : live(census_.stops)) {
                if (!stop->truckStopTriggerPoint ||
                    !stop->truckStopTriggerPoint->object().activeInHierarchy())
                    continue;
                const float dd = flatDistance(stop->transform().position(), goal.at);
                if (dd < bestD) {
                    best = stop;
                    bestD = dd;
                }
            }
            if (best) {
                walkGoal_ = goal;
                wantWalk_ = true;
            }
        }
    }
}

void Autopilot::walk() {
    eng::Object& character = PlayerController::instance->object();
    const eng::Vec3 at = character.transform().position();
    eng::Vec3 target;
    const GameManager& gm = *GameManager::instance;
    bool walking = wantWalk_;
    if (walking && walkGoal_.target) {
        const eng::Object& t = *walkGoal_.target;
        if (!t.activeInHierarchy()) walking = false;
        if (const Construction* site = t.getComponent<Construction>();
            site && (remaining(*site) <= 0 || gm.playerMoneyAmount == 0))
            walking = false;
        if (const Garbage* pile = t.getComponent<Garbage>(); pile && pile->pickedUp) walking = false;
    }
    if (!walking) {
        wantWalk_ = false;
        const eng::Object* door = engine_.scene().find("BoardingArea");
        if (!door) return thumb_.release();
        target = flat(door->transform().position());
        goal_.name = "walking back to the truck";
    } else {
        target = walkGoal_.at;
        goal_.name = "walking: " + walkGoal_.name;
    }
    if (flatDistance(at, target) < 0.5f) {
        thumb_.release();
        return;
    }
    if (!walkRoute_.planned() || flatDistance(walkRoute_.goal(), target) > 1) walkRoute_.plan(at, target);
    thumb_.steer(at, walkRoute_.next(at), flatDistance(at, target) < 2 ? 0.5f : 1.0f);
}

} // namespace game
