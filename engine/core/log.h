#pragma once
// The log: plain message texts at three levels, to stderr and to every attached sink.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

namespace log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

void addSink(LogSink* sink);
void removeSink(LogSink* sink);
// Tests switch stderr off to keep their output readable; sinks still receive everything.
void setStderrEnabled(bool enabled);
// The lowest level that reaches stderr (info: everything); sinks still receive everything.
void setStderrLevel(LogLevel lowest);
} // namespace log

struct LogEntry {
    LogLevel level;
    std::string message;
    bool operator==(const LogEntry&) const = default;
};

// Collects every message while it lives; for tests.
class CaptureSink : public LogSink {
public:
    CaptureSink();
    ~CaptureSink() override;
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    void write(LogLevel level, std::string_view message) override;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(LogLevel level, std::string_view message) const;
    int count(LogLevel level, std::string_view message) const;
    int count(LogLevel level) const;
    void clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
};

} // namespace eng
