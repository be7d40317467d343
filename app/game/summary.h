#pragma once
// The one line a run of the game ends with: what the game came to, in numbers a script can read.
// The desktop and headless game and the browser build's headless run print the same line.

#include <string>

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
    int townsFinished = 0;    // as the save has it, every town counted
};

// What the game state says right now (zeros for a manager that does not exist). A run of the
// demo scene ends with the demo's own line instead.
RunSummary summarize();
std::string formatSummary(const RunSummary& summary);

} // namespace app
