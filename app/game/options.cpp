#include "app/game/options.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}
bool parseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}
} // namespace

const char* usage() {
    return "usage: scraptown [--headless] [--seconds N] [--seed N] [--save-dir DIR] [--fresh]\n"
           "                 [--screenshot FILE --at SECONDS] [--scene INDEX] [--mute]\n";
}

std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool atGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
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
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return "--seconds needs a number of seconds";
            if (!parseNumber(v, s) || s < 0) return "--seconds: '" + v + "' is not a number of seconds";
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return "--seed needs a number";
            if (!parseUnsigned(v, o.seed)) return "--seed: '" + v + "' is not a whole number";
        } else if (a == "--save-dir") {
            if (!value(v) || v.empty()) return "--save-dir needs a folder";
            o.saveDir = v;
        } else if (a == "--scene") {
            std::uint64_t index;
            if (!value(v)) return "--scene needs a build index";
            if (!parseUnsigned(v, index) || index > 1000) return "--scene: '" + v + "' is not a build index";
            o.scene = static_cast<int>(index);
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a file name";
            o.screenshot = v;
        } else if (a == "--at") {
            if (!value(v)) return "--at needs a number of seconds";
            if (!parseNumber(v, o.at) || o.at < 0) return "--at: '" + v + "' is not a number of seconds";
            atGiven = true;
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    if (atGiven && o.screenshot.empty()) return "--at needs --screenshot";
    return o;
}

} // namespace app
