#pragma once
// A game asked to stop from outside (TERM from the system or a script, INT from Ctrl-C, HUP
// from a closed terminal) ends as if the player quit: the frame in progress finishes, the
// save is settled, the summary line is printed and the exit code is 0. Handlers only note
// the signal; the game acts on it between frames, where nothing is half-written.

#include "engine/scene/engine.h"
#include "engine/scene/service.h"

namespace app {

// Installs the handlers (once per process). Call before the window system starts: SDL keeps
// handlers it finds in place.
void catchStopSignals();

// The signal caught so far, or 0.
int stopSignal();
// Its name ("SIGTERM").
const char* signalName(int signal);

// Asks the engine to quit at the end of the frame in which a stop signal was caught, and logs it.
class StopOnSignal : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit StopOnSignal(eng::Engine& engine) : engine_(engine) {}
    void onStage(eng::Stage stage) override;

private:
    eng::Engine& engine_;
    bool told_ = false;
};

} // namespace app
