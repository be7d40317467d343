#pragma once
// A player of our own that plays the town through the same screen a player has: after every
// frame it looks at the game (the tutorial's step and marker, the balance, the truck's load,
// cars, sites, litter, the upgrade panel) and moves its thumb on the joystick or taps a HUD
// button. It never writes to the game. It follows the tutorial while that runs, then earns
// (rams cars, unloads wrecks, collects the cash), buys the cheapest upgrade it can afford,
// pays the next site, sweeps the open districts and, when the truck cannot get somewhere,
// parks at a truck stop and walks. It notes the simulated time of each milestone.
//
// Once a town is finished it travels on to the next one (through the finish card's "Next
// town", or the settings' town row after a restart) and plays that; milestones after the first
// town name their town ("harbour: district 1 opened").
//
// The service does nothing until `enable()`; it outlives scene loads and finds the town's
// pieces anew each frame.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/service.h"
#include "game/autopilot/lost_watch.h"
#include "game/autopilot/route.h"
#include "game/autopilot/thumb.h"

namespace game {

class BuildingPort;
class Car;
class CashPlace;
class Construction;
class Garbage;
class Ramp;
class TruckStopPoint;
class UbaniCleaner;
class UpgradeBuilding;

struct AutopilotMilestone {
    std::string what;
    double seconds = 0; // simulated, since the autopilot was enabled
};

// What the town looks like to the autopilot right now, for progress lines.
struct AutopilotView {
    double seconds = 0;
    int tutorialStep = 0;
    int money = 0;
    int levelIndex = 0;
    int districtsCleaned = 0;
    int districts = 0;
    std::string doing;
};

class Autopilot : public eng::Service {
public:
    explicit Autopilot(eng::Engine& engine);

    void enable() { enabled_ = true; }
    bool enabled() const { return enabled_; }
    void onStage(eng::Stage stage) override;

    // Every site paid and every littered district clean, in the last town there is to go to.
    bool finished() const { return finished_; }
    int townsFinished() const { return townsFinished_; }
    const std::vector<AutopilotMilestone>& milestones() const { return milestones_; }
    // Called with each milestone as it happens.
    std::function<void(const AutopilotMilestone&)> onMilestone;
    AutopilotView view() const;
    // The moments the player would have been lost: out of the camera's view, or not moving
    // with the stick held, for more than a few seconds.
    const LostWatch& lostWatch() const { return lost_; }

private:
    enum class Act { Stand, Pass, Ram, Pick, Station, Walk };
    struct Goal {
        Goal() = default;
        Goal(std::string name_, Act act_, eng::Vec3 at_ = {0, 0, 0}, float within_ = 1.2f)
            : name(std::move(name_)), act(act_), at(at_), within(within_) {}
        std::string name;
        Act act = Act::Stand;
        eng::Vec3 at{0, 0, 0};
        float within = 1.2f;
        eng::Ref<eng::Object> target; // the car or the pile, when there is one
        bool onFoot = false;          // the character should walk there from a stop
    };

    // What the town holds, looked up in one walk over the scene now and then rather than
    // searched for every frame.
    struct Census {
        std::vector<eng::Ref<Construction>> sites;
        std::vector<eng::Ref<UbaniCleaner>> cleaners;
        std::vector<eng::Ref<CashPlace>> cashPlaces;
        std::vector<eng::Ref<BuildingPort>> intakes;
        std::vector<eng::Ref<UpgradeBuilding>> stations;
        std::vector<eng::Ref<TruckStopPoint>> stops;
        std::vector<eng::Ref<Car>> cars;
        std::vector<eng::Ref<Garbage>> piles;
        std::vector<eng::Ref<Ramp>> ramps;
    };
    void takeCensus();
    bool nearRamp(eng::Vec3 p) const;
    float rampRadius() const;
    bool ignored(const eng::Object* o);
    eng::Vec3 safeDirection(eng::Vec3 at, eng::Vec3 dir, float side) const;

    void frame();
    void noteMilestones();
    void milestone(const std::string& what);
    bool handlePanel();
    bool travelOn();
    void newTown(int number);
    void walk();
    Goal chooseGoal();
    Goal tutorialGoal(int step);
    Goal freePlayGoal();
    void drive(const Goal& goal);
    void steerSafely(eng::Vec3 from, eng::Vec3 to, float strength);
    void steerOnRoute(eng::Vec3 from, const Goal& goal, eng::Vec3 target, float strength);
    bool stuck(eng::Vec3 at);

    eng::Engine& engine_;
    LostWatch lost_;
    Thumb thumb_;
    Route route_;
    Route walkRoute_;
    bool enabled_ = false;
    bool finished_ = false;
    int town_ = 0;              // the number of the town being played
    bool townDone_ = false;     // this town's finish has been noted
    bool travelWanted_ = false; // this town is done and the next one is not
    int townsFinished_ = 0;
    double seconds_ = 0;
    std::vector<AutopilotMilestone> milestones_;

    Goal goal_;
    std::string goalKey_;
    double goalSince_ = 0;
    double nextChoice_ = 0;
    bool unloading_ = false;
    int lastCarAmount_ = -1;
    double carAmountSince_ = 0;
    double atIntakeSince_ = 0;
    double unloadPausedUntil_ = -1;
    bool viaRoads_ = false;

    // Ramming and picking up: backing off between tries.
    int ramHealth_ = -1;
    double backOffUntil_ = -1;
    double nearSince_ = -1;

    // Getting unstuck.
    eng::Vec3 watchFrom_{0, 0, 0};
    double watchSince_ = 0;
    double escapeUntil_ = -1;
    eng::Vec3 escapeDir_{0, 0, 0};
    int escapes_ = 0;
    int stuckOnGoal_ = 0;

    // The upgrade panel.
    double panelSince_ = -1;
    bool tappedThisVisit_ = false;
    double finishCardSince_ = -1; // the town's finish card has been up since

    // The walk from a stop.
    Goal walkGoal_;
    bool wantWalk_ = false;

    // What has been seen, for the milestones.
    int lastStep_ = -1;
    int lastLevel_ = -1;
    int upgradesSeen_ = -1;
    int cleanedSeen_ = -1;
    int sitesSeen_ = -1;
    // Every site seen so far, kept across censuses: a site hides itself once built.
    std::vector<eng::Ref<Construction>> sitesKnown_;
    int builtSeen_ = -1;
    double finishedSince_ = -1;
    double perchedSince_ = -1;
    mutable AutopilotView view_;
    struct Ignored {
        eng::Ref<eng::Object> what;
        double until = 0;
    };
    std::vector<Ignored> ignored_;
    Census census_;
    double nextCensus_ = 0;
    double nextMilestoneCheck_ = 0;
    const void* censusTruck_ = nullptr;
};

} // namespace game
