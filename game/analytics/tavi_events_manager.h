#pragma once
// The game's milestone reports: game start, tutorial steps, levels reached and play time.
// Each goes to the analytics client as a design event (the number folded into the name),
// the gameplay and tutorial ones to the publisher's kit as well, and every one to the log.
// The first manager survives scene loads and serves every later scene; a second one
// removes itself. Callers test `instance` before using it.

#include <string>
#include <string_view>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class TaviEventsManager final : public eng::Cloneable<TaviEventsManager, eng::Behaviour> {
public:
    static eng::Ref<TaviEventsManager> instance;

    bool playtimeProgressionStarted = false;

    void awake() override;

    void CallGameplayStarted();
    // Starts the once-a-minute play-time reports; only the first call in a run counts.
    void StartPlayTimeForAnalytics();
    void CallTutorialStepStarted(int activeTutorialIndex);
    void CallTutorialStepCompleted(int tutorialIndex);
    // Reports GameController's current level index.
    void CallProgressionEvent();
    // A town's last district is clean: the design event "TownFinished: " + the town's number;
    // the log line also tells the seconds it took.
    void CallTownFinished(int townNumber, int playSeconds);
    // Sends `eventName` followed directly by the value's text.
    void CustomEvent(std::string_view eventName, std::string_view value = {});
    void CustomEvent(std::string_view eventName, const char* value) {
        CustomEvent(eventName, std::string_view(value));
    }
    void CustomEvent(std::string_view eventName, int value);
    void CustomEvent(std::string_view eventName, float value);
    void CustomEvent(std::string_view eventName, bool value);

private:
    eng::Routine PlayTimeRoutine();
    void designEvent(const std::string& name);
};

} // namespace game
