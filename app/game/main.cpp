// Scrap Town: the desktop game, or a headless run with --headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game/game_app.h"
#include "app/game/options.h"
#include "app/game/stop_signals.h"

// Exit codes from here are 2 for a bad command line and 0 for --help or --version; any other run
// returns what runGame gives.
int main(int argc, char** argv) {
    // Skips the program's own name, so parseOptions sees just the flags and their values.
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parseOptions(args);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "scraptown: %s\n%s", err->c_str(), app::usage().c_str());
        return 2;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    if (options.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(app::versionText().c_str(), stdout);
        return 0;
    }
    app::catchStopSignals();
    return app::runGame(options);
}
