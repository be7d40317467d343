#include "app/game/stop_signals.h"

#include <csignal>
#include <string>

#include "engine/core/log.h"

namespace app {

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void noteSignal(int signal) {
    gSignal = signal;
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

void catchStopSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : kStopSignals) {
        // A signal the game was started ignoring (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        // A second signal of the same kind ends the game at once, for a quit that hangs.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() {
    return gSignal;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void StopOnSignal::onStage(eng::Stage stage) {
    if (stage != eng::Stage::EndOfFrame || told_) return;
    const int signal = gSignal;
    if (signal == 0) return;
    told_ = true;
    eng::log::info(std::string("stopped by ") + signalName(signal) + ": the game saves and quits");
    engine_.requestQuit();
}

} // namespace app
