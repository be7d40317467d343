/*
 * Reports game milestones to two receivers, the analytics client and the publisher kit, either of
 * which may be absent. Each call packs what it needs into a Report and queues it to go out after
 * the save commit, while the log lines are written at once; a log line therefore shows that the
 * call was made, not that the event has gone out. Where both receivers are told, the kit's report
 * is queued before the design event. A single manager is kept across scene loads, and it also runs
 * a minute counter once that is started.
 */
#include "game/analytics/tavi_events_manager.h"

#include "engine/analytics/analytics.h"
#include "engine/core/float_text.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "game/core/devices.h"
#include "game/core/game_controller.h"
#include "game/core/save_system_manager.h"

namespace game {

// Empty until the first awake fills it.
eng::Ref<TaviEventsManager> TaviEventsManager::instance;

void TaviEventsManager::awake() {
    // A second manager destroys its own object and returns here, before it can replace the
    // instance or initialise analytics again.
    if (instance && instance.get() != this) {
        scene().destroy(object());
        return;
    }
    instance = eng::Ref<TaviEventsManager>(this);
    if (auto* analytics = engine().service<Devices>().analytics) analytics->initialise();
    object().setKeepOnLoad(true);
}

namespace {
// One kind of report for every call, so the browser build carries one copy of the code that
// holds it back.
struct Report {
    // Neither pointer is owned, and both are used when the report runs, which may be after the
    // queuing method has returned. Null skips that receiver.
    eng::AnalyticsClient* analytics = nullptr;
    eng::PublisherKit* kit = nullptr;
    // 0 makes no kit call.
    int kitCall = 0; // 1 gameplay started, 2 tutorial step started, 3 tutorial step completed
    // Read for kitCall 2 alone.
    int step = 0;
    // An owned copy, so it outlives the caller's argument.
    std::string name;
    void operator()() const {
        if (analytics) analytics->designEvent(name);
        if (kit && kitCall == 1) kit->gameplayStarted();
        if (kit && kitCall == 2) kit->tutorialStepStarted(step);
        if (kit && kitCall == 3) kit->tutorialStepCompleted();
    }
};

// Events go out once the saves made before them are committed: a milestone a kill could
// still take back would be reported again on the next run.
void later(Report report) {
    SaveSystemManager::AfterCommit(std::move(report));
}
} // namespace

// The braces fill Report by position, so reordering its fields changes what this and the kit calls
// below send.
void TaviEventsManager::designEvent(const std::string& name) {
    if (auto* analytics = engine().service<Devices>().analytics) later({analytics, nullptr, 0, 0, name});
}

void TaviEventsManager::CallGameplayStarted() {
    if (auto* kit = engine().service<Devices>().publisherKit) later({nullptr, kit, 1, 0, {}});
    eng::log::info("[TaviAnalitycs] - GameplayStarted Event Called!");
    designEvent("GameplayStarted");
    eng::log::info("[GameAnalitycs] - GameplayStarted Event Called!");
}

// For index 3 the kit gets tutorialStepStarted(3) and analytics gets "TutorialStepStarted: 3".
void TaviEventsManager::CallTutorialStepStarted(int activeTutorialIndex) {
    const std::string n = std::to_string(activeTutorialIndex);
    if (auto* kit = engine().service<Devices>().publisherKit)
        later({nullptr, kit, 2, activeTutorialIndex, {}});
    eng::log::info("[TaviAnalitycs] - TutorialStepStarted Event Called! Result: " + n);
    designEvent("TutorialStepStarted: " + n);
    eng::log::info("[GameAnalitycs] - TutorialStepStarted Event Called! Result: " + n);
}

// The kit's call takes no index, so the step stays 0 and the index travels in the design event
// alone.
void TaviEventsManager::CallTutorialStepCompleted(int tutorialIndex) {
    if (auto* kit = engine().service<Devices>().publisherKit) later({nullptr, kit, 3, 0, {}});
    eng::log::info("[TaviAnalitycs] - TutorialStepCompleted Event Called!");
    designEvent("TutorialStepCompleted: " + std::to_string(tutorialIndex));
    eng::log::info("[GameAnalitycs] - TutorialStepCompleted Event Called!");
}

// The GameController instance must exist by now, as it is dereferenced without a test.
void TaviEventsManager::CallProgressionEvent() {
    // Levels count on from town to town, so each is reached once in the whole game.
    const GameController& gc = *GameController::instance;
    // With levelsBefore 10 and levelIndex 2 the event is "LevelReached: 12".
    const std::string n = std::to_string(gc.levelsBefore + gc.levelIndex);
    designEvent("LevelReached: " + n);
    eng::log::info("[GameAnalitycs] - LevelReached Event Called! Result: " + n);
}

// The play time goes to the log alone; the event carries just the town number.
void TaviEventsManager::CallTownFinished(int townNumber, int playSeconds) {
    const std::string n = std::to_string(townNumber);
    designEvent("TownFinished: " + n);
    eng::log::info("[GameAnalitycs] - TownFinished Event Called! Result: " + n + ", " +
                   std::to_string(playSeconds) + " s");
}

void TaviEventsManager::StartPlayTimeForAnalytics() {
    // Later calls stop here, so two counters never run side by side and report each minute twice.
    if (playtimeProgressionStarted) return;
    playtimeProgressionStarted = true;
    eng::startRoutine(*this, PlayTimeRoutine());
}

eng::Routine TaviEventsManager::PlayTimeRoutine() {
    int playTime = 0;
    for (;;) {
        // Waiting comes before counting, so the first report is "PlayTimeReached: 1" after a
        // minute, and nothing is sent for 0.
        co_await eng::WaitRealSeconds{60};
        playTime += 1;
        const std::string n = std::to_string(playTime);
        designEvent("PlayTimeReached: " + n);
        eng::log::info("[GameAnalitycs] - PlayTimeReached Event Called! Result: " + n);
    }
}

// Name and value are joined with no separator: "Coins" and "5" give "Coins5", so a caller wanting
// a colon or space puts it in the name.
void TaviEventsManager::CustomEvent(std::string_view eventName, std::string_view value) {
    std::string name(eventName);
    designEvent(name + std::string(value));
    eng::log::info("[GameAnalitycs] - " + name + " Event Called! Result: " + std::string(value));
}

void TaviEventsManager::CustomEvent(std::string_view eventName, int value) {
    // The temporary string lives until the call returns, and the text overload copies the value,
    // so the view stays valid for as long as it is used.
    CustomEvent(eventName, std::string_view(std::to_string(value)));
}

void TaviEventsManager::CustomEvent(std::string_view eventName, float value) {
    // Shortest text that reads back as the same float: 0.5 as "0.5", 5 as "5".
    CustomEvent(eventName, std::string_view(eng::shortestFloatText(value)));
}

void TaviEventsManager::CustomEvent(std::string_view eventName, bool value) {
    // The explicit string_view matters: a bare literal would convert to bool ahead of string_view
    // and call this same overload again without end.
    CustomEvent(eventName, std::string_view(value ? "True" : "False"));
}

} // namespace game
