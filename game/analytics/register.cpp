/*
 * Registers TaviEventsManager under its scene name, with one field and the methods that can be
 * called as operations; repeated calls do nothing.
 */
#include "game/register.h"
#include "engine/scene/registry.h"
#include "game/analytics/tavi_events_manager.h"

namespace game {

void registerAnalyticsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    using TE = TaviEventsManager;
    // The CustomEvent overloads are not registered, so they can be reached only from C++.
    eng::registry()
        .add<TE>("TaviEventsManager")
        .field("playtimeProgressionStarted", &TE::playtimeProgressionStarted)
        .op("CallGameplayStarted", &TE::CallGameplayStarted)
        .op("StartPlayTimeForAnalytics", &TE::StartPlayTimeForAnalytics)
        .op("CallTutorialStepStarted", &TE::CallTutorialStepStarted)
        .op("CallTutorialStepCompleted", &TE::CallTutorialStepCompleted)
        .op("CallProgressionEvent", &TE::CallProgressionEvent);
}

} // namespace game
