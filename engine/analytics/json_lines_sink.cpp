#include "engine/analytics/json_lines_sink.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace eng {

std::string isoUtcTime(double secondsSinceEpoch) {
    // A broken clock still gives a valid line. Past the year 9999 the time no longer fits the
    // format (nor, far enough out, a time_t), so such a clock counts as broken too.
    constexpr double kYear10000 = 253402300800.0;
    if (!(std::abs(secondsSinceEpoch) < kYear10000)) secondsSinceEpoch = 0;
    double whole = std::floor(secondsSinceEpoch);
    auto seconds = static_cast<std::time_t>(whole);
    int millis = static_cast<int>(std::lround((secondsSinceEpoch - whole) * 1000.0));
    if (millis == 1000) {
        ++seconds;
        millis = 0;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", millis);
    return text;
}

namespace {

// Event names come from outside: bytes that aren't UTF-8 become U+FFFD instead of throwing,
// and every control character is escaped, so a line stays one line.
std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string toJsonLine(const AnalyticsEvent& event) {
    // Written field by field, in this order: one JSON type (the scene loader's) serves the
    // whole program, where an ordered object type would bring a second copy of the library.
    std::string line = "{\"time\":" + jsonText(isoUtcTime(event.time));
    // Milliseconds: enough to find the frame in a replay, and a short line.
    if (event.gameTime >= 0)
        line += ",\"gameTime\":" + jsonText(std::round(event.gameTime * 1000.0) / 1000.0);
    line += ",\"source\":" + jsonText(toString(event.source));
    line += ",\"event\":" + jsonText(event.name);
    if (event.step) line += ",\"step\":" + std::to_string(*event.step);
    return line + "}";
}

JsonLinesSink::JsonLinesSink(const std::filesystem::path& file) : path_(file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    file_ = std::fopen(file.c_str(), "a+e");
    if (!file_) {
        log::error("analytics: can't open \"" + file.string() + "\": " + std::strerror(errno) +
                   "; events won't be written");
        return;
    }
    // An earlier run killed in the middle of a line left it without its line break: this
    // run's first event starts on a line of its own.
    if (std::fseek(file_, -1, SEEK_END) == 0) torn_ = std::fgetc(file_) != '\n';
    std::fseek(file_, 0, SEEK_END);
}

JsonLinesRead readJsonLines(const std::filesystem::path& file) {
    JsonLinesRead out;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = "can't open \"" + file.string() + "\": " + std::strerror(errno);
        return out;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        AnalyticsEvent e;
        bool ok = j.is_object() && j.contains("event") && j["event"].is_string() && j.contains("source") &&
                  j["source"].is_string();
        if (ok) {
            e.name = j["event"].get<std::string>();
            const std::string source = j["source"].get<std::string>();
            ok = source == "game" || source == "kit";
            e.source = source == "kit" ? AnalyticsSource::PublisherKit : AnalyticsSource::Game;
            if (j.contains("step") && j["step"].is_number_integer()) e.step = j["step"].get<int>();
            e.gameTime =
                j.contains("gameTime") && j["gameTime"].is_number() ? j["gameTime"].get<double>() : -1.0;
        }
        if (!ok) {
            ++out.skipped;
            log::warning("analytics: line " + std::to_string(number) + " of \"" + file.string() +
                         "\" is not an event (cut short by a kill?); skipped");
            continue;
        }
        out.events.push_back(std::move(e));
    }
    return out;
}

JsonLinesSink::~JsonLinesSink() {
    if (file_) std::fclose(file_);
    if (dropped_ > 0)
        log::info("analytics: " + std::to_string(dropped_) + " events were not written to \"" +
                  path_.string() + "\"");
}

void JsonLinesSink::record(const AnalyticsEvent& event) {
    // The open already said events won't be written; each one dropped is only counted.
    if (!file_) {
        ++dropped_;
        return;
    }
    // After a failed write a piece of a line may be in the file; start on a new line so
    // the next event isn't glued to it.
    std::string line = torn_ ? "\n" : "";
    line += toJsonLine(event);
    line += '\n';
    // The first failure of a run of them is an error; the rest are counted until writing
    // works again (a full disk would otherwise log every event).
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        if (failed_++ == 0)
            log::error("analytics: can't write event \"" + event.name + "\" to \"" + path_.string() +
                       "\": " + std::strerror(errno));
        std::clearerr(file_);
        torn_ = true;
    } else {
        if (failed_ > 0)
            log::info("analytics: writing to \"" + path_.string() + "\" again after " +
                      std::to_string(failed_) + " events were lost");
        failed_ = 0;
        torn_ = false;
    }
}

} // namespace eng
