#pragma once
// The game as a program: the save folder and its store, analytics and vibration, every
// type registered, the scene list loaded, then the desktop loop or a headless run.

#include <string>

#include "app/game/options.h"

namespace eng {
class Engine;
}

namespace app {

struct RunSummary {
    int money = 0;
    int levelIndex = 0;
    int tutorialStep = 0;
    int wrecksCarried = 0;
    // What the mixer put out over the run (headless runs, and desktop runs with a sound card).
    float soundPeak = 0;
    double soundRms = 0;
    int districtsBuilt = 0;   // expansion sites completed
    int districtsCleaned = 0; // littered districts cleaned up this session
};

// What the game state says right now (zeros for a manager that does not exist). A run of the
// demo scene ends with the demo's own line instead.
RunSummary summarize();
std::string formatSummary(const RunSummary& summary);

// Where content/scenes.json lives: $SCRAP_CONTENT_DIR, else the source tree's content/.
std::string contentFolder();

// Registers every engine and game type with the registry (safe to call again).
void registerAllTypes();

// Runs the game; the process exit code. `summary`, when given, receives the state at the
// end and the sound levels of the whole run.
int runGame(const Options& options, RunSummary* summary = nullptr);

} // namespace app
