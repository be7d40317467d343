#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<double> seconds; // simulated seconds, then exit
    std::uint64_t seed = 1;
    std::string saveDir;           // empty: the platform's default folder
    bool fresh = false;            // start from an empty store
    std::string screenshot;        // a PNG taken at `at` seconds
    double at = 0;
    int scene = 0;                 // the build index to start in (0: the start-up screen)
    bool help = false;
    bool mute = false;             // no sound at all (the mixer's master volume at 0)
};

// The parsed options, or an error text naming the offending argument.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args);
const char* usage();

} // namespace app
