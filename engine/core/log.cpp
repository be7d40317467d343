/*
 * Passes each message to stderr, when that is enabled and the level is high enough, and then to
 * the attached sinks in the order they were added. The sink list and the stderr settings live in
 * one state object shared by the whole program. FoldingWriter, which also serves stderr, holds
 * back repeats of recent messages and writes their count later. CaptureSink attaches itself when
 * built and detaches when destroyed.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/time.h"

namespace eng {

namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    bool toStderr = true;
    LogLevel stderrLowest = LogLevel::Info;
    FoldingWriter err{stderr};
};
// Built on first use, so logging also works from the constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

const char* toString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

namespace log {
void write(LogLevel level, std::string_view message) {
    LogState& s = state();
    // The comparison relies on LogLevel being declared from the least to the most severe.
    if (s.toStderr && level >= s.stderrLowest) s.err.write(level, message);
    // A sink may detach itself while writing; walk a copy.
    auto sinks = s.sinks;
    for (LogSink* sink : sinks)
        sink->write(level, message);
}
void info(std::string_view message) {
    write(LogLevel::Info, message);
}
void warning(std::string_view message) {
    write(LogLevel::Warning, message);
}
void error(std::string_view message) {
    write(LogLevel::Error, message);
}
void addSink(LogSink* sink) {
    state().sinks.push_back(sink);
}
void removeSink(LogSink* sink) {
    std::erase(state().sinks, sink);
}
void setStderrEnabled(bool enabled) {
    state().toStderr = enabled;
}
void setStderrLevel(LogLevel lowest) {
    state().stderrLowest = lowest;
}
} // namespace log

void FoldingWriter::stamp() {
    if (wallClock_) {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t seconds = system_clock::to_time_t(now);
        // strftime has no field for parts of a second, so the milliseconds are worked out here and
        // printed separately.
        const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char text[40];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        std::fprintf(out_, "%s.%03dZ ", text, static_cast<int>(millis));
    }
    if (recordClock()) std::fprintf(out_, "%.3f ", recordTime());
}

void FoldingWriter::write(LogLevel level, std::string_view message) {
    // Level and text must both match. A repeat keeps its place in the queue, so a message ages by
    // the new ones written after it, however often it recurs.
    for (Recent& r : recent_)
        if (r.level == level && r.message == message) {
            ++r.repeats;
            return;
        }
    stamp();
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(out_, "[%s] %.*s\n", toString(level), static_cast<int>(message.size()), message.data());
    recent_.push_back({level, std::string(message)});
    // With a window of 8, the ninth distinct message pushes out the oldest, and that one's count
    // follows the new line.
    if (recent_.size() > window_) {
        owe(recent_.front());
        recent_.pop_front();
    }
    std::fflush(out_);
}

void FoldingWriter::owe(const Recent& r) {
    // The first printing isn't counted: a message logged five times owes 4. The stamp below is the
    // time the count is written, not that of the repeats.
    if (r.repeats == 0) return;
    stamp();
    std::fprintf(out_, "[%s] (%lld more times) %s\n", toString(r.level), r.repeats, r.message.c_str());
}

void FoldingWriter::flush() {
    for (const Recent& r : recent_)
        owe(r);
    // Forgetting the messages means that the next occurrence of each is written in full again.
    recent_.clear();
    std::fflush(out_);
}

CaptureSink::CaptureSink() {
    log::addSink(this);
}
CaptureSink::~CaptureSink() {
    log::removeSink(this);
}

void CaptureSink::write(LogLevel level, std::string_view message) {
    entries_.push_back({level, std::string(message)});
}

bool CaptureSink::contains(LogLevel level, std::string_view message) const {
    return count(level, message) > 0;
}

int CaptureSink::count(LogLevel level, std::string_view message) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message == message;
    }));
}

int CaptureSink::count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

} // namespace eng
