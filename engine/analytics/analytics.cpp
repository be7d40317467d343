/*
 * Turns calls into time-stamped events and passes them to a sink. The client queues its events
 * until initialise() and from then on records directly, while the kit never queues, so a sink
 * shared by both can receive a kit event ahead of a client event with an earlier time.
 */
#include "engine/analytics/analytics.h"

#include <chrono>

namespace eng {

const char* toString(AnalyticsSource source) {
    switch (source) {
    case AnalyticsSource::Game:
        return "game";
    case AnalyticsSource::PublisherKit:
        return "kit";
    }
    return "?";
}

double systemWallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

AnalyticsClient::AnalyticsClient(AnalyticsSink& sink, WallClock clock)
    : sink_(sink), clock_(std::move(clock)) {}

void AnalyticsClient::initialise() {
    if (initialised_) return;
    // Set before the loop, so a sink that sends another event from record() goes straight through
    // and doesn't grow held_ while it is being iterated.
    initialised_ = true;
    for (const AnalyticsEvent& e : held_)
        sink_.record(e);
    held_.clear();
    // Nothing is queued after this point, so the memory is released too.
    held_.shrink_to_fit();
}

void AnalyticsClient::designEvent(std::string_view name) {
    AnalyticsEvent e{clock_(), AnalyticsSource::Game, std::string(name), std::nullopt};
    if (initialised_) {
        sink_.record(e);
    } else {
        held_.push_back(std::move(e));
    }
}

PublisherKit::PublisherKit(AnalyticsSink& sink, WallClock clock) : sink_(sink), clock_(std::move(clock)) {}

void PublisherKit::gameplayStarted() {
    send("GameplayStarted");
}
void PublisherKit::tutorialStepStarted(int step) {
    send("TutorialStepStarted", step);
}
void PublisherKit::tutorialStepCompleted() {
    send("TutorialStepCompleted");
}

void PublisherKit::send(std::string name, std::optional<int> step) {
    sink_.record(AnalyticsEvent{clock_(), AnalyticsSource::PublisherKit, std::move(name), step});
}

std::vector<std::string> RecordingAnalyticsSink::names(AnalyticsSource source) const {
    std::vector<std::string> out;
    for (const AnalyticsEvent& e : events_) {
        if (e.source == source) out.push_back(e.name);
    }
    return out;
}

} // namespace eng
