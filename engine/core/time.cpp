/*
 * Keeps a borrowed pointer to the record clock, reads steady time and lets PausableClock skip
 * paused spans.
 */
#include "engine/core/time.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
const double* gRecordClock = nullptr;
}

void setRecordClock(const double* seconds) {
    gRecordClock = seconds;
}
const double* recordClock() {
    return gRecordClock;
}
double recordTime() {
    return gRecordClock ? *gRecordClock : -1.0;
}

double steadySeconds() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now() / 1000.0;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

void PausableClock::pause() {
    if (paused_) return;
    pausedAt_ = source_();
    paused_ = true;
}

void PausableClock::resume() {
    if (!paused_) return;
    // Paused at 10 and resumed at 15, the offset grows by 5, so now() goes on from its frozen
    // value.
    offset_ += source_() - pausedAt_;
    paused_ = false;
}

} // namespace eng
