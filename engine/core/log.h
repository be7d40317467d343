#pragma once
// The log: plain message texts at three levels, to stderr and to every attached sink.

#include <cstdio>
#include <deque>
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

// Writes log lines to a file, folding repeats: a message that is one of the last few
// written is not written again but counted, and the count follows when the message drops
// out of that window or at flush(). A fault met on every frame so costs two lines, not
// one a frame. stderr is written through one of these.
//
// While a game runs (see recordClock()) each line starts with its game time in seconds,
// "12.345 [info] ..."; with `wallClock` also with the UTC time it was written,
// "2027-01-04T21:05:00.123Z 12.345 [info] ...". The message itself is written as it came.
class FoldingWriter {
public:
    explicit FoldingWriter(std::FILE* out, std::size_t window = 8, bool wallClock = false)
        : out_(out), window_(window), wallClock_(wallClock) {}
    ~FoldingWriter() { flush(); }
    FoldingWriter(const FoldingWriter&) = delete;
    FoldingWriter& operator=(const FoldingWriter&) = delete;

    void write(LogLevel level, std::string_view message);
    // Writes the counts still owed.
    void flush();

private:
    struct Recent {
        LogLevel level;
        std::string message;
        long long repeats = 0;
    };
    void owe(const Recent& r);
    void stamp();
    std::FILE* out_;
    std::size_t window_;
    bool wallClock_;
    std::deque<Recent> recent_;
};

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
