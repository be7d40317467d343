#pragma once
// Holds the main loop to the target frame rate: sleeps away the rest of each frame and hands
// back the real time the frame took.

#include <chrono>

namespace eng {

class FramePacer {
public:
    explicit FramePacer(int targetFrameRate = 60) { setTarget(targetFrameRate); }
    // 0 or less runs as fast as the display allows.
    void setTarget(int framesPerSecond);
    int target() const { return target_; }
    // Waits until the next frame is due; returns the real seconds since the previous call.
    double wait();
    // Forget the time spent paused, so the next frame does not see one enormous step.
    void restart();

private:
    using Clock = std::chrono::steady_clock;
    int target_ = 60;
    Clock::time_point last_ = Clock::now();
    Clock::time_point next_ = Clock::now();
};

} // namespace eng
