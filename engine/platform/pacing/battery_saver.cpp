/*
 * Turns slow once the same picture value has come in untouched for kStillSeconds.
 */
#include "engine/platform/pacing/battery_saver.h"

namespace eng {

void BatterySaver::frame(std::uint64_t picture, bool touched, double now) {
    if (!started_ || touched || picture != picture_) {
        started_ = true;
        picture_ = picture;
        stillSince_ = now;
        slow_ = false;
        return;
    }
    if (now - stillSince_ >= kStillSeconds) slow_ = true;
}

int BatterySaver::frameRate(int target) const {
    if (!slow_) return target;
    // The slow rate is a ceiling: 20 stays 20, 60 or 0 becomes 30.
    return target > 0 && target < kSlowFrameRate ? target : kSlowFrameRate;
}

} // namespace eng
