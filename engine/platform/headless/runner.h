#pragma once
// Steps an engine on its virtual clock: frames of 1 / target frame rate each, so a
// test or the autopilot can run minutes of game time in milliseconds.

#include "engine/scene/engine.h"

namespace eng {

class HeadlessRunner {
public:
    // The engine must run on its virtual clock (the default EngineOptions).
    explicit HeadlessRunner(Engine& engine);

    void stepFrame();
    void stepFrames(int count);
    // Runs whole frames until at least `seconds` of real (virtual) time have passed.
    void stepSeconds(double seconds);
    // Frames until `done()` holds or `maxSeconds` pass; whether it held.
    template <class F> bool stepUntil(F&& done, double maxSeconds) {
        const double end = elapsed_ + maxSeconds;
        while (!done()) {
            if (elapsed_ >= end || engine_.quitRequested()) return false;
            stepFrame();
        }
        return true;
    }

    double frameSeconds() const;
    double elapsed() const { return elapsed_; }
    int frames() const { return frames_; }

private:
    Engine& engine_;
    double elapsed_ = 0;
    int frames_ = 0;
};

} // namespace eng
