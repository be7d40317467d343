#pragma once
// Device vibration for a number of milliseconds. The desktop build rumbles a connected
// game controller (engine/device/sdl_rumble.h); tests record the requests.

#include <vector>

namespace eng {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    // Lengths of zero or less do nothing on a device.
    virtual void vibrate(int milliseconds) = 0;
};

// Keeps every request as it was made; for tests and for builds without a device.
class RecordingVibrator : public Vibrator {
public:
    void vibrate(int milliseconds) override { requests_.push_back(milliseconds); }
    const std::vector<int>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

private:
    std::vector<int> requests_;
};

} // namespace eng
