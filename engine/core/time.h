#pragma once
// Game time, real time and the fixed physics step. Real time comes from a pluggable
// clock: the steady clock when playing, a virtual clock that moves only when told to
// in headless runs, so a wait of one real second costs no wall time in a test.

#include <chrono>
#include <memory>

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed origin; never goes backwards.
    virtual double now() const = 0;
};

// Seconds on the machine's monotonic clock, from an origin of its own (in the browser, the
// page's performance.now, read directly: the C library's road to it costs the download more).
double steadySeconds();

class SteadyClock : public Clock {
public:
    SteadyClock() : origin_(steadySeconds()) {}
    double now() const override { return steadySeconds() - origin_; }

private:
    double origin_;
};

class VirtualClock : public Clock {
public:
    double now() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

// Real time that stands still while the game is paused (a minimised window, a hidden page),
// so coming back never shows up as one enormous frame. The desktop and the browser give it to
// the engine (EngineOptions::clock) and pause it; it reads `source`, the steady clock unless
// told otherwise.
class PausableClock : public Clock {
public:
    explicit PausableClock(double (*source)() = steadySeconds) : source_(source), offset_(source()) {}
    double now() const override { return (paused_ ? pausedAt_ : source_()) - offset_; }
    void pause();
    void resume();
    bool paused() const { return paused_; }

private:
    double (*source_)();
    double offset_; // where it started, and the paused seconds since
    double pausedAt_ = 0;
    bool paused_ = false;
};

// The game's clock that log lines and analytics events are stamped with, so a tester can
// line them up with a replay: the seconds the running game has played (its real-time
// clock, which is the virtual clock when headless). The engine points it at its clock
// while it lives; with none, recordTime() is negative.
void setRecordClock(const double* seconds);
const double* recordClock();
double recordTime();

inline constexpr float kFixedDeltaTime = 0.02f;

// Every timer in the engine (waits, delayed calls, tweens, timed destroys, the physics
// steps owed) asks this one question. Durations come in as floats (0.3f is 0.30000001)
// and frame lengths are sums of doubles (1/60), so a time that is a whole number of
// frames lands a hair either side of its frame; the slack, far shorter than any frame,
// puts it on that frame instead of the next one.
inline constexpr double kDueSlack = 1e-5;
inline constexpr bool isDue(double now, double due) {
    return now + kDueSlack >= due;
}

// The per-frame view of time that behaviours read. The engine writes it once per frame.
struct Time {
    float time = 0;              // game seconds since start, scaled
    float deltaTime = 0;         // scaled seconds of this frame (the step inside a physics step)
    float unscaledTime = 0;      // real seconds since start
    float unscaledDeltaTime = 0; // real seconds of this frame
    float timeScale = 1;
    float fixedDeltaTime = kFixedDeltaTime;
    float fixedTime = 0; // game time of the last physics step
    int frameCount = 0;
    int targetFrameRate = 60;
    // Longest frame the game accepts; a hitch longer than this is cut short so the
    // physics step count stays bounded.
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;

    // The clocks above in double precision: what the engine's timers count with. The
    // floats are these rounded, for behaviours that only read them.
    double preciseTime = 0;
    double preciseDeltaTime = 0;
    double preciseUnscaledTime = 0;
    double preciseUnscaledDeltaTime = 0;
    double preciseFixedTime = 0;
};

} // namespace eng
