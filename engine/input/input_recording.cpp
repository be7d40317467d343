/*
 * Turns an input recording into line-based text and back. Writing puts the seed, scene and frames
 * lines first, then one line per screen change or event, each with its frame number. Strings and
 * files are read by the same parser, which takes one line at a time, checks it against the limits
 * and the lines before it, and gives either a finished recording or a message. Writer and parser
 * must change together, since the parser refuses entries it does not know.
 */
#include "engine/input/input_recording.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// The parser compares the whole first line with this, so a changed header makes files saved with
// the old one unreadable.
constexpr std::string_view kHeader = "scraptown-input 1";

const char* phaseName(PointerPhase p) {
    switch (p) {
    case PointerPhase::Down:
        return "down";
    case PointerPhase::Move:
        return "move";
    case PointerPhase::Up:
        return "up";
    case PointerPhase::Cancel:
        return "cancel";
    }
    return "?";
}

// Nine significant digits bring every float back bit for bit.
std::string num(float v) {
    // The longest results, such as -1.40129846e-45, take 15 characters, so they fit with their
    // terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Splits at whitespace, and a run of it counts as one gap, so a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool toFloat(const std::string& w, float& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtof(w.c_str(), &end);
    // The whole word must be consumed, so "1.5x" fails. NaN fails because it differs from itself,
    // and infinity because subtracting it from itself gives NaN.
    return errno == 0 && end == w.c_str() + w.size() && !w.empty() && out == out && out - out == 0;
}

// Both bounds are inclusive. errno is cleared first because strtoll reports overflow there but
// does not reset it on success. `out` is written even when the answer is false.
bool toLong(const std::string& w, long long lo, long long hi, long long& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(w.c_str(), &end, 10);
    return errno == 0 && end == w.c_str() + w.size() && !w.empty() && out >= lo && out <= hi;
}

} // namespace

std::string formatRecording(const InputRecording& r) {
    std::string out(kHeader);
    out += "\nseed " + std::to_string(r.seed) + "\nscene " + std::to_string(r.scene) + "\nframes " +
           std::to_string(r.frames) + "\n";
    // The changes must already be in frame order, or the parser will refuse the text. An entry
    // with neither a screen nor events writes nothing and so is absent after reading back. Keys
    // are written as their enum numbers, so reordering Key changes what saved recordings mean.
    for (const RecordedFrame& f : r.changes) {
        const std::string at = std::to_string(f.frame);
        if (f.screen) out += "screen " + at + " " + num(f.screen->x) + " " + num(f.screen->y) + "\n";
        for (const InputEvent& e : f.events) {
            if (const auto* p = std::get_if<PointerEvent>(&e))
                out += "pointer " + at + " " + phaseName(p->phase) + " " + std::to_string(p->id) + " " +
                       num(p->position.x) + " " + num(p->position.y) + "\n";
            else if (const auto* k = std::get_if<KeyEvent>(&e))
                out += "key " + at + " " + std::to_string(static_cast<int>(k->key)) +
                       (k->down ? " down" : " up") + (k->repeat ? " repeat" : "") + "\n";
            else if (const auto* w = std::get_if<WheelEvent>(&e))
                out += "wheel " + at + " " + num(w->delta.x) + " " + num(w->delta.y) + "\n";
        }
    }
    return out;
}

namespace {

// One line of at most kMaxLineBytes, without its newline; false at the end of the input or
// when the line is longer (`tooLong` then says so).
bool readLine(std::streambuf& in, std::string& line, std::size_t& total, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (;;) {
        const int c = in.sbumpc();
        // A last line without a newline still counts; after a final newline there is nothing left,
        // and this reports the end.
        if (c == std::char_traits<char>::eof()) return !line.empty();
        ++total;
        if (c == '\n') return true;
        // Checked before the byte is stored, so 256 bytes pass and a 257th that is not a newline
        // fails. The line never grows past the limit, even in input without newlines.
        if (line.size() >= kMaxRecordingLineBytes) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::variant<InputRecording, std::string> parseStream(std::streambuf& in) {
    InputRecording r;
    std::string line;
    int lineNo = 0;
    std::size_t total = 0;
    bool tooLong = false;
    bool seed = false, scene = false, frames = false;
    auto bad = [&](const std::string& why) { return "line " + std::to_string(lineNo) + ": " + why; };
    // An empty input and an overlong first line end here too.
    if (!readLine(in, line, total, tooLong) || line != kHeader)
        return std::string("not an input recording (the first line should read '") + std::string(kHeader) +
               "')";
    lineNo = 1;
    for (;;) {
        const bool more = readLine(in, line, total, tooLong);
        ++lineNo;
        // Tested before `more`, because an overlong line also returns false and would otherwise
        // pass for the end of the input.
        if (tooLong) return bad("longer than " + std::to_string(kMaxRecordingLineBytes) + " bytes");
        if (total > kMaxRecordingBytes)
            return "larger than " + std::to_string(kMaxRecordingBytes >> 20) +
                   " MiB, more than any session records";
        if (!more) break;
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        long long n = 0;
        if (w[0] == "seed" || w[0] == "scene" || w[0] == "frames") {
            // Event frames are checked against `frames` as they are read, so the count must not
            // change once events have begun.
            if (!r.changes.empty()) return bad("'" + w[0] + "' after the first event");
            const long long hi = w[0] == "scene"    ? 1000
                                 : w[0] == "frames" ? kMaxRecordingFrames
                                                    : (1LL << 62);
            if (w.size() != 2 || !toLong(w[1], 0, hi, n)) {
                // A second try without the limit tells a count that is too large from a word that
                // is no number: 1296001 gets the message about six hours, "abc" the general one.
                if (w[0] == "frames" && w.size() == 2 && toLong(w[1], 0, LLONG_MAX, n))
                    return bad("'frames' " + w[1] + " is more than the " +
                               std::to_string(kMaxRecordingFrames) + " of six hours at 60 frames a second");
                return bad("'" + w[0] + "' needs one whole number");
            }
            if (w[0] == "seed") r.seed = static_cast<std::uint64_t>(n), seed = true;
            if (w[0] == "scene") r.scene = static_cast<int>(n), scene = true;
            if (w[0] == "frames") r.frames = static_cast<int>(n), frames = true;
            continue;
        }
        if (!frames) return bad("an event before the 'frames' line");
        // With 10 frames the valid numbers are 0 to 9; with 0 frames the upper bound is -1, so
        // every event is refused.
        if (w.size() < 2 || !toLong(w[1], 0, r.frames - 1, n))
            return bad("'" + w[0] + "' needs a frame number from 0 to " + std::to_string(r.frames - 1));
        const int frame = static_cast<int>(n);
        if (!r.changes.empty() && frame < r.changes.back().frame)
            return bad("frame " + w[1] + " comes after a later one");
        // Frame numbers never go down, so comparing with the last entry is enough to group lines:
        // frames 3, 3, 7 give two entries.
        if (r.changes.empty() || r.changes.back().frame != frame)
            r.changes.push_back({frame, std::nullopt, {}});
        // This reference holds for the current line only, as a later push_back may move the
        // entries.
        RecordedFrame& f = r.changes.back();
        // Screen lines do not add to this count; a second one for the same frame replaces the
        // first.
        if (f.events.size() >= kMaxRecordingEventsPerFrame)
            return bad("more than " + std::to_string(kMaxRecordingEventsPerFrame) + " events in frame " +
                       w[1]);
        if (w[0] == "screen") {
            float x, y;
            if (w.size() != 4 || !toFloat(w[2], x) || !toFloat(w[3], y) || x <= 0 || y <= 0)
                return bad("'screen' needs a frame and a width and height above 0");
            f.screen = Vec2(x, y);
        } else if (w[0] == "pointer") {
            PointerEvent p;
            float x, y;
            long long id;
            if (w.size() != 6 || !toLong(w[3], 0, 1000, id) || !toFloat(w[4], x) || !toFloat(w[5], y))
                return bad("'pointer' needs a frame, a phase, an id and a position");
            if (w[2] == "down")
                p.phase = PointerPhase::Down;
            else if (w[2] == "move")
                p.phase = PointerPhase::Move;
            else if (w[2] == "up")
                p.phase = PointerPhase::Up;
            else if (w[2] == "cancel")
                p.phase = PointerPhase::Cancel;
            else
                return bad("'" + w[2] + "' is no pointer phase (down, move, up, cancel)");
            p.id = static_cast<int>(id);
            p.position = Vec2(x, y);
            f.events.push_back(p);
        } else if (w[0] == "key") {
            long long key;
            const bool repeat = w.size() == 5 && w[4] == "repeat";
            // The upper bound keeps the cast below within the enumerators before Key::Count.
            if ((w.size() != 4 && !repeat) || !toLong(w[2], 0, static_cast<long long>(Key::Count) - 1, key) ||
                (w[3] != "down" && w[3] != "up"))
                return bad("'key' needs a frame, a key number and down or up");
            f.events.push_back(KeyEvent{static_cast<Key>(key), w[3] == "down", repeat});
        } else if (w[0] == "wheel") {
            float x, y;
            if (w.size() != 4 || !toFloat(w[2], x) || !toFloat(w[3], y))
                return bad("'wheel' needs a frame and two numbers");
            f.events.push_back(WheelEvent{Vec2(x, y)});
        } else {
            return bad("unknown entry '" + w[0] + "'");
        }
    }
    // The flags are needed because the default values look just like ones that were read.
    if (!seed || !scene || !frames) return std::string("the recording lacks its seed, scene or frames line");
    return r;
}

} // namespace

std::variant<InputRecording, std::string> parseRecording(std::string_view text) {
    std::stringbuf in{std::string(text), std::ios::in};
    return parseStream(in);
}

bool saveRecording(const InputRecording& recording, const std::filesystem::path& file, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << formatRecording(recording);
    // Closing flushes the buffered text, so a write that fails only then still shows in the test
    // below. A failed open ends there as well.
    out.close();
    if (!out) {
        if (error) *error = "cannot write the input recording " + file.string();
        return false;
    }
    return true;
}

std::variant<InputRecording, std::string> loadRecording(const std::filesystem::path& file) {
    // Read as it comes, never whole: the file may be endless (/dev/zero) or huge.
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read the input recording " + file.string();
    auto r = parseStream(*in.rdbuf());
    if (auto* err = std::get_if<std::string>(&r)) return file.string() + ": " + *err;
    return r;
}

} // namespace eng
