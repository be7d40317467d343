#include "engine/platform/pacing/frame_pacer.h"

#include <thread>

namespace eng {

void FramePacer::setTarget(int framesPerSecond) {
    target_ = framesPerSecond;
}

double FramePacer::wait() {
    if (target_ > 0) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target_));
        next_ += period;
        auto now = Clock::now();
        if (next_ < now - period) next_ = now; // fell far behind: do not try to catch up
        // Sleep most of the way, then yield: OS sleeps overshoot by a millisecond or so.
        if (next_ - now > std::chrono::milliseconds(2))
            std::this_thread::sleep_until(next_ - std::chrono::milliseconds(1));
        while (Clock::now() < next_)
            std::this_thread::yield();
    }
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    if (target_ <= 0) next_ = now;
    return dt;
}

void FramePacer::restart() {
    last_ = Clock::now();
    next_ = last_;
}

} // namespace eng
