#pragma once
// The engine's tests' one engine: headless, on its virtual clock, and stepped as the game steps
// it, a frame at a time: the clock moves by the frame's length, then the frame runs.
//
// A test suite derives from EngineTest; one whose members must outlive the engine (listeners
// that still hear the scene emptying) derives from ::testing::Test, a base holding them, and
// EngineFixture, in that order. A suite whose frames are not 1/60 s long sets frameSeconds
// in its constructor.

#include <gtest/gtest.h>

#include "engine/scene/engine.h"

namespace test {

struct EngineFixture {
    eng::Engine engine;
    double frameSeconds = 1.0 / 60; // what frame() and frames() step by when not told

    void frame(double seconds) {
        engine.virtualClock()->advance(seconds);
        engine.frame();
    }
    void frame() { frame(frameSeconds); }
    void frames(int n, double seconds) {
        for (int i = 0; i < n; ++i)
            frame(seconds);
    }
    void frames(int n) { frames(n, frameSeconds); }
};

struct EngineTest : ::testing::Test, EngineFixture {};

} // namespace test
