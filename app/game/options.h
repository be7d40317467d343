#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

// Screen edges kept clear, in window points, as a phone's notch, rounded corners and home bar.
struct SafeAreaInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
};

struct Options {
    bool headless = false;
    std::optional<double> seconds; // simulated seconds, then exit
    std::uint64_t seed = 1;
    std::string saveDir;    // empty: the platform's default folder
    bool fresh = false;     // start from an empty store
    std::string screenshot; // a PNG taken at `at` seconds
    double at = 0;
    int scene = 0; // the build index to start in (0: the start-up screen)
    bool help = false;
    bool mute = false;       // no sound at all (the mixer's master volume at 0)
    bool soundStats = false; // headless: mix the sound anyway, for its levels
    bool version = false;
    bool verbose = false; // info lines on the console too
    std::optional<SafeAreaInsets> safeArea;
    std::string record;       // write the session's input to this file
    std::string replay;       // play this recorded input back headless
    bool traceHashes = false; // with record or replay: the state hash of every frame
    double shots = 0;         // headless: a picture into the save folder every so many seconds
    bool autopilot = false;   // our own player takes the joystick
    bool playOn = false;      // the autopilot plays on past the finished town
    std::string report;       // the run's balance, milestones and rewards, as JSON lines
    double memoryReport = 0;  // print the resident size every this many seconds (0: never)
};

// One line of --help per flag; new flags add a row here.
struct FlagHelp {
    const char* flag; // with its value, as typed: "--seed N"
    const char* about;
};
extern const std::vector<FlagHelp> kFlagHelp;

// The parsed options, or an error text naming the offending argument.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args);
// The full --help text: a usage line and one line per flag.
std::string usage();
// --version: the name, the version and the build type.
std::string versionText();

} // namespace app
