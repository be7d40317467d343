#include "engine/core/time.h"

namespace eng {

namespace {
const double* gRecordClock = nullptr;
}

void setRecordClock(const double* seconds) { gRecordClock = seconds; }
const double* recordClock() { return gRecordClock; }
double recordTime() { return gRecordClock ? *gRecordClock : -1.0; }

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void PausableClock::pause() {
    if (paused_) return;
    pausedAt_ = source_->now();
    paused_ = true;
}

void PausableClock::resume() {
    if (!paused_) return;
    offset_ += source_->now() - pausedAt_;
    paused_ = false;
}

} // namespace eng
