#pragma once
// Saves the phone's battery: when the view has stood still for a while (the camera and the HUD,
// see viewSignature) and nobody touches the screen, frames come at a slower rate; a touch, or
// the view moving again, brings back the game's own rate at once.

#include <cstdint>

namespace eng {

class BatterySaver {
public:
    static constexpr double kStillSeconds = 10;
    static constexpr int kSlowFrameRate = 30;

    // After each frame: the view's fingerprint, whether any key, pointer or touch was
    // pressed, moved or held in it, and the real time now in seconds.
    void frame(std::uint64_t picture, bool touched, double now);
    bool slow() const { return slow_; }
    // The rate to pace frames at, given the game's target (0 or less: as fast as possible).
    int frameRate(int target) const;

private:
    std::uint64_t picture_ = 0;
    double stillSince_ = 0;
    bool started_ = false;
    bool slow_ = false;
};

} // namespace eng
