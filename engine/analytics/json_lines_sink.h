#pragma once
// Writes each analytics event as one JSON object on its own line, appended to a file and
// flushed before record() returns, so a crash loses no event already sent:
//   {"time":"2024-05-01T12:00:00.250Z","gameTime":612.35,"source":"game","event":"LevelReached: 2"}
//   {"time":"2024-05-01T12:00:00.250Z","gameTime":20.5,"source":"kit","event":"TutorialStepStarted","step":3}
// "gameTime" is the game's own clock (seconds played), left out for events sent while no game ran.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"

namespace eng {

inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";

class JsonLinesSink : public AnalyticsSink {
public:
    // Opens (creating the folder if needed) the file for appending. When it can't be
    // opened the error is logged once and events are dropped, counted, and the count is
    // logged when the sink closes.
    explicit JsonLinesSink(const std::filesystem::path& file);
    ~JsonLinesSink() override;
    JsonLinesSink(const JsonLinesSink&) = delete;
    JsonLinesSink& operator=(const JsonLinesSink&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    void record(const AnalyticsEvent& event) override;

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool torn_ = false;
    int dropped_ = 0;
    int failed_ = 0; // writes failed since the last that worked
};

// The events of a file written by the sink, in order. A line that is not an event (one cut
// short when the game was killed while writing it) is skipped with a warning and counted.
// The wall-clock times are not read back; the game times are.
struct JsonLinesRead {
    std::vector<AnalyticsEvent> events;
    int skipped = 0;
    std::string error; // the file could not be read
};
JsonLinesRead readJsonLines(const std::filesystem::path& file);

// One event as its line (without the line break).
std::string toJsonLine(const AnalyticsEvent& event);
// "2024-05-01T12:00:00.250Z"
std::string isoUtcTime(double secondsSinceEpoch);

} // namespace eng
