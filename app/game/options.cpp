/*
 * Turns the command line into an Options value, or into one error text, and builds the --help and
 * --version texts. parseOptions walks the arguments once from left to right, hands values to the
 * small number parsers and stops at the first thing it cannot accept. Rules that involve two flags
 * are checked after the walk, so the order in which flags are typed does not matter for them. The
 * help table is separate from the parsing: a row in it adds a line to the help, while a flag works
 * only through its own branch in parseOptions.
 */
#include "app/game/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace app {

namespace {
// Longer runs than this are a typo, not a plan (a simulated year and more).
constexpr double kMostSeconds = 1e7;

// The whole text must be one finite number: "2.5" passes, while "10s" stops short of the end and
// "" has no number at all. from_chars also accepts "inf" and "nan", hence the isfinite test, which
// is reached only once `out` has been written. It ignores the locale, so the decimal mark is a
// point everywhere.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}
// Both ends are allowed, 0 and 1e7 included; a caller that cannot use 0 has to refuse it itself,
// as --shots does.
bool parseSeconds(const std::string& text, double& out) {
    return parseNumber(text, out) && out >= 0 && out <= kMostSeconds;
}
// from_chars takes no sign for an unsigned type, so "-1" and "+1" fail, and a number too large for
// 64 bits is an error instead of wrapping round.
bool parseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Four numbers of points, top, right, bottom and left, each 0 or more.
bool parseInsets(const std::string& text, SafeAreaInsets& out) {
    float v[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        std::size_t comma = text.find(',', start);
        // The first three numbers must be followed by a comma and the fourth must not. "44,0,34"
        // fails at k = 2 for want of a comma, and "44,0,34,0,5" fails at k = 3 because one is left
        // over.
        if ((k < 3) != (comma != std::string::npos)) return false;
        double d;
        if (!parseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                         d) ||
            d < 0 || d > 10000)
            return false;
        v[k] = static_cast<float>(d);
        // After the fourth number `comma` is npos and this wraps to 0, which nothing reads because
        // the loop ends there.
        start = comma + 1;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
} // namespace

// Rows print in this order. The flag text includes its value's placeholder, since usage() measures
// the whole of it to line up the second column.
const std::vector<FlagHelp> kFlagHelp = {
    {"--headless", "no window: a virtual clock, as fast as the machine goes"},
    {"--seconds N", "simulated seconds, then exit (headless default: 10)"},
    {"--seed N", "the random seed (same seed, same game)"},
    {"--save-dir DIR", "where the save, analytics.jsonl and the log live (default: the XDG folders)"},
    {"--fresh", "start from an empty save"},
    {"--screenshot FILE", "a PNG of the game, taken at the time --at gives"},
    {"--at S", "when the screenshot is taken, in seconds"},
    {"--scene INDEX", "start in another scene: 1 skips the start-up screen, 2 is the engine demo"},
    {"--mute", "no sound at all"},
    {"--sound-stats", "headless: mix the sound as a player would hear it and log its levels at the end"},
    {"--record FILE", "write the session's input and seed to FILE (starts fresh on a save in memory)"},
    {"--replay FILE", "play a recorded session back headless and print its state hash"},
    {"--trace-hashes", "with --record or --replay: every frame's state hash, to find where two runs part"},
    {"--shots S",
     "headless: a picture into the save folder every S seconds of game time, and one at the end"},
    {"--autopilot",
     "our own player takes the joystick (headless: until the last town is finished, two hours at most)"},
    {"--safe-area T,R,B,L", "keep these screen edges clear, in points, like a phone's notch and home bar"},
    {"--verbose", "info lines on the console too (the log file always has them)"},
    {"--version", "the name, version and build type, then exit"},
    {"--play-on",
     "with --autopilot: play on after the last town is finished, until --seconds are up (soak runs)"},
    {"--report FILE",
     "write the run's balance, milestones and rewards to FILE as JSON lines (for scripts/tune)"},
    {"--memory-report S", "print the resident size every S seconds (for soak runs)"},
    {"--help", "this list, then exit"},
};

// The column is as wide as the longest flag text plus two spaces. With "--safe-area T,R,B,L" as
// the longest at 19 characters, "--mute" gets 19 + 2 - 6 = 15 spaces after it, so both
// descriptions start in the same place.
std::string usage() {
    std::size_t width = 0;
    for (const FlagHelp& f : kFlagHelp)
        width = std::max(width, std::string_view(f.flag).size());
    std::ostringstream out;
    out << "usage: scraptown [FLAGS]\n";
    for (const FlagHelp& f : kFlagHelp)
        out << "  " << f.flag << std::string(width + 2 - std::string_view(f.flag).size(), ' ') << f.about
            << "\n";
    out << "keys: the arrows or WASD drive, Escape opens the settings (and pauses), Ctrl+Q quits\n";
    out << "signals: TERM, INT (Ctrl+C) and HUP end the game as a quit does: the save is settled, the "
           "summary\n"
           "  printed, exit code 0. One game per save folder: a second copy on it exits with code 1.\n"
           "exit code 1 also when the run's progress could not be saved (the summary then says NOT SAVED)\n";
    return out.str();
}

std::string versionText() {
    // Starting from a std::string lets + join the pieces even where both macros are plain string
    // literals.
    return std::string("Scrap Town ") + SCRAP_VERSION + " (" + SCRAP_BUILD_TYPE + ")\n";
}

// A flag given twice keeps its last value. Each early return of a text becomes the variant's
// string alternative, so a caller never gets half-filled options.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool atGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument is the value, unless it is the next flag: "--save-dir --fresh"
        // lacks its folder rather than naming one "--fresh".
        auto value = [&](std::string& out) -> bool {
            // rfind with position 0 tests just the start of the argument. A single dash gets
            // through, so "--seconds -5" reaches parseSeconds and is reported as a bad number, not
            // a missing one.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            // Moves the loop's own index on, so the value is not read again as a flag.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fresh") {
            o.fresh = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--sound-stats") {
            o.soundStats = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--play-on") {
            o.playOn = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--trace-hashes") {
            o.traceHashes = true;
        } else if (a == "--safe-area") {
            SafeAreaInsets insets;
            if (!value(v)) return "--safe-area needs four numbers: top,right,bottom,left";
            if (!parseInsets(v, insets))
                return "--safe-area: '" + v + "' is not four numbers of points (top,right,bottom,left)";
            // Set only when all four numbers were good; without the flag the optional stays empty,
            // which differs from four zeros.
            o.safeArea = insets;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return "--seconds needs a number of seconds";
            if (!parseSeconds(v, s)) return "--seconds: '" + v + "' is not a number of seconds from 0 to 1e7";
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return "--seed needs a number";
            if (!parseUnsigned(v, o.seed)) return "--seed: '" + v + "' is not a whole number";
        } else if (a == "--save-dir") {
            // An empty argument, as from an unset shell variable in quotes, counts as a value for
            // the lambda, so names are checked for it here. Numbers need no such check because
            // their parsers refuse empty text.
            if (!value(v) || v.empty()) return "--save-dir needs a folder";
            o.saveDir = v;
        } else if (a == "--scene") {
            std::uint64_t index;
            if (!value(v)) return "--scene needs a build index";
            // The limit keeps the cast to int below in range. Whether a scene with that index
            // exists is not checked here.
            if (!parseUnsigned(v, index) || index > 1000) return "--scene: '" + v + "' is not a build index";
            o.scene = static_cast<int>(index);
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a file name";
            o.screenshot = v;
        } else if (a == "--report") {
            if (!value(v) || v.empty()) return "--report needs a file name";
            o.report = v;
        } else if (a == "--memory-report") {
            if (!value(v)) return "--memory-report needs a number of seconds";
            if (!parseSeconds(v, o.memoryReport))
                return "--memory-report: '" + v + "' is not a number of seconds from 0 to 1e7";
        } else if (a == "--at") {
            if (!value(v)) return "--at needs a number of seconds";
            if (!parseSeconds(v, o.at)) return "--at: '" + v + "' is not a number of seconds from 0 to 1e7";
            atGiven = true;
        } else if (a == "--shots") {
            if (!value(v)) return "--shots needs a number of seconds";
            // Zero is refused because 0 is the field's default and means no pictures.
            if (!parseSeconds(v, o.shots) || o.shots <= 0)
                return "--shots: '" + v + "' is not a number of seconds above 0, up to 1e7";
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return "--record needs a file name";
            o.record = v;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return "--replay needs a recorded file";
            o.replay = v;
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    // A separate flag is needed because 0 is both the default of `at` and a time one may ask for,
    // so the value alone cannot tell whether --at was typed.
    if (atGiven && o.screenshot.empty()) return "--at needs --screenshot";
    // The very end is allowed: --seconds 60 takes --at 60 but not --at 61.
    if (atGiven && o.seconds && o.at > *o.seconds) return "--at is past the end of the run (--seconds)";
    // --play-on removes the autopilot's usual end, the last finished town, so the run needs a time
    // limit instead.
    if (o.playOn && (!o.autopilot || !o.seconds)) return "--play-on needs --autopilot and --seconds";
    if (o.shots > 0 && !o.headless) return "--shots needs --headless";
    if (o.traceHashes && o.replay.empty() && o.record.empty())
        return "--trace-hashes needs --record or --replay";
    if (!o.replay.empty() && !o.record.empty() && o.replay == o.record)
        return "--record would overwrite the file --replay reads";
    return o;
}

} // namespace app
