#pragma once
// The game as a program: the save folder and its store, analytics and vibration, every
// type registered, the scene list loaded, then the desktop loop or a headless run.

#include <string>

#include "app/boot/boot.h"
#include "app/game/options.h"
#include "app/game/summary.h"

namespace eng {
class Engine;
}

namespace app {

// Where content/scenes.json lives: $SCRAP_CONTENT_DIR, else the source tree's content/.
std::string contentFolder();

// Runs the game; the process exit code. `summary`, when given, receives the state at the
// end and the sound levels of the whole run.
int runGame(const Options& options, RunSummary* summary = nullptr);

} // namespace app
