/*
 * Moves a virtual clock on by one frame length before each engine frame, and sums up the time
 * stepped.
 */
#include "engine/platform/headless/runner.h"

#include <stdexcept>

namespace eng {

HeadlessRunner::HeadlessRunner(Engine& engine) : engine_(engine) {
    if (!engine.virtualClock())
        throw std::invalid_argument("HeadlessRunner needs an engine on a virtual clock");
}

double HeadlessRunner::frameSeconds() const {
    int fps = engine_.time().targetFrameRate;
    return 1.0 / (fps > 0 ? fps : 60);
}

void HeadlessRunner::stepFrame() {
    double dt = frameSeconds();
    engine_.virtualClock()->advance(dt);
    engine_.frame();
    elapsed_ += dt;
    ++frames_;
}

void HeadlessRunner::stepFrames(int count) {
    for (int i = 0; i < count && !engine_.quitRequested(); ++i)
        stepFrame();
}

void HeadlessRunner::stepSeconds(double seconds) {
    // The nanosecond of slack absorbs rounding: sixty steps of 1/60 may add up to just under 1,
    // and a 61st frame would run.
    const double end = elapsed_ + seconds - 1e-9;
    while (elapsed_ < end && !engine_.quitRequested())
        stepFrame();
}

} // namespace eng
