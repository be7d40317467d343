#pragma once
// The analytics service client and the publisher's analytics kit. Both stamp each event
// with the wall-clock time and hand it to a sink: a JSON-lines file in the save folder
// on desktop, a recording sink in tests.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/time.h"

namespace eng {

enum class AnalyticsSource {
    Game,         // a design event of the analytics service client
    PublisherKit, // one of the publisher kit's calls
};

const char* toString(AnalyticsSource source); // "game", "kit"

struct AnalyticsEvent {
    double time = 0; // seconds since the Unix epoch
    AnalyticsSource source = AnalyticsSource::Game;
    std::string name;
    std::optional<int> step; // the kit's tutorial-step-started number
    // The game's seconds when it was sent (recordTime()), negative when no game ran.
    double gameTime = recordTime();
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void record(const AnalyticsEvent& event) = 0;
};

// Seconds since the Unix epoch; tests pass a fixed one.
using WallClock = std::function<double()>;
double systemWallClock();

class AnalyticsClient {
public:
    explicit AnalyticsClient(AnalyticsSink& sink, WallClock clock = systemWallClock);

    // Starts the client; calling it again does nothing. Events sent before are held and
    // delivered here, in order, with the time they were sent.
    void initialise();
    bool initialised() const { return initialised_; }

    void designEvent(std::string_view name);

private:
    AnalyticsSink& sink_;
    WallClock clock_;
    bool initialised_ = false;
    std::vector<AnalyticsEvent> held_;
};

// The publisher's kit: only its analytics calls, forwarded to the same kind of sink.
class PublisherKit {
public:
    explicit PublisherKit(AnalyticsSink& sink, WallClock clock = systemWallClock);

    void gameplayStarted();             // "GameplayStarted"
    void tutorialStepStarted(int step); // "TutorialStepStarted" with its step
    void tutorialStepCompleted();       // "TutorialStepCompleted"

private:
    void send(std::string name, std::optional<int> step = std::nullopt);
    AnalyticsSink& sink_;
    WallClock clock_;
};

// Keeps every event; for tests.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    void record(const AnalyticsEvent& event) override { events_.push_back(event); }
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // The names of the events from one source, in order.
    std::vector<std::string> names(AnalyticsSource source) const;
    void clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

} // namespace eng
