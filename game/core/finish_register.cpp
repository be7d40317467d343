/*
 * Adds TownFinish and FinishPanel to the engine's registry, so that their fields and operations
 * can be reached through strings. The work is done on the first call, and the names are tied to
 * members by pointer.
 */
#include "engine/scene/registry.h"
#include "game/core/town_finish.h"
#include "game/economy/construction.h"
#include "game/register.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/finish_panel.h"

namespace game {

void registerFinishTypes() {
    static bool done = false;
    if (done) return;
    // The flag goes up before anything is added, so a second call changes nothing.
    done = true;
    auto& r = eng::registry();

    r.add<TownFinish>("TownFinish")
        .field("townNumber", &TownFinish::townNumber)
        .field("districts", &TownFinish::districts)
        .field("expansions", &TownFinish::expansions)
        .field("tourViews", &TownFinish::tourViews)
        .field("fireworkPoints", &TownFinish::fireworkPoints)
        .field("effectName", &TownFinish::effectName)
        .field("hapticName", &TownFinish::hapticName)
        .field("fireworkRounds", &TownFinish::fireworkRounds)
        .field("fireworkInterval", &TownFinish::fireworkInterval)
        .field("panel", &TownFinish::panel)
        .op("Finish", &TownFinish::Finish);

    // TownFinish lists a "panel" too; the names stay apart because each belongs to the chain of
    // its own add call.
    r.add<FinishPanel>("FinishPanel")
        .field("panel", &FinishPanel::panel)
        .field("timeTxt", &FinishPanel::timeTxt)
        .field("wrecksTxt", &FinishPanel::wrecksTxt)
        .field("moneyTxt", &FinishPanel::moneyTxt)
        .field("closeButton", &FinishPanel::closeButton)
        .field("nextButton", &FinishPanel::nextButton)
        .field("nextLabel", &FinishPanel::nextLabel)
        .op("Close", &FinishPanel::Close)
        .op("NextTown", &FinishPanel::NextTown);
}

} // namespace game
