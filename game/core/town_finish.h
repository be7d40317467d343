#pragma once
// The end of a town. Once every littered district has been cleaned, the camera tours the
// finished town, fireworks go off over it with a fanfare, and the finish panel tells how long
// the town took, how many wrecks went through the press and how much money was earned. The
// moment is reported to analytics and saved, so it comes once: a restart never shows it again.
//
// The three counts are kept here while the town is played, in the save under keys of their
// own, and stop at the finish. A save from before the counts were kept starts them at zero.

#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class Construction;
class FinishPanel;
class UbaniCleaner;

struct TownStats {
    double playSeconds = 0; // game time played in this town
    int wrecksPressed = 0;
    int moneyEarned = 0; // every gain of the balance, nothing spent taken off
};

class TownFinish final : public eng::Cloneable<TownFinish, eng::Behaviour> {
public:
    static eng::Ref<TownFinish> instance;
    // The first town's keys; a later town's carry its prefix (game/core/towns.h).
    static constexpr const char* kFinishedKey = "townFinished";
    static constexpr const char* kPlaySecondsKey = "townPlaySeconds";
    static constexpr const char* kWrecksKey = "townWrecksPressed";
    static constexpr const char* kEarnedKey = "townMoneyEarned";
    static constexpr double kSaveEvery = 10; // seconds of play between writes of the play time

    int townNumber = 1;                            // reported with the finish
    std::vector<eng::Ref<UbaniCleaner>> districts; // every littered district of the town
    // Every expansion site: a district without litter counts once it is built, so a town
    // whose littered districts were opened first is not finished before the others. A town
    // may list other sites here too (the harbour lists every warehouse).
    std::vector<eng::Ref<Construction>> expansions;
    std::vector<eng::Ref<eng::Object>> tourViews; // each carries a virtual camera; shown in order
    std::vector<eng::Ref<eng::Object>> fireworkPoints;
    std::string effectName = "TownFinished"; // effect (and its sound) at each firework point
    std::string hapticName = "Town Finished";
    int fireworkRounds = 6;        // rounds of fireworks during the tour...
    float fireworkInterval = 1.2f; // ...this many real seconds apart
    eng::Ref<FinishPanel> panel;

    bool finished = false; // state: the finish has happened (saved)
    TownStats stats;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Counted by the press and by the balance; nothing happens without a TownFinish.
    static void notePressed();
    static void noteEarned(int amount);

    // Every listed district is clean (and there is at least one) and every expansion built.
    bool allClean() const;
    // The finish itself: saved and reported at once, then the tour, and the panel after it.
    void Finish();

    // From the finish until its panel shows: the tour and the fireworks.
    bool celebrating() const { return celebrating_; }
    // `name` as this town keeps it in the save.
    std::string key(const char* name) const;

private:
    eng::Routine CelebrateRoutine();
    void saveStats();
    double unsavedSeconds_ = 0;
    bool celebrating_ = false;
};

} // namespace game
