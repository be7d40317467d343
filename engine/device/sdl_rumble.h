#pragma once
// Vibration as rumble on the first connected game controller. Every request is also
// recorded, so with no controller (or no SDL) the request is still there to see.
// Controllers plugged in or out are picked up at the next request.

#include "engine/device/vibration.h"

struct _SDL_GameController;

namespace eng {

class SdlRumbleVibrator : public Vibrator {
public:
    SdlRumbleVibrator();
    ~SdlRumbleVibrator() override;
    SdlRumbleVibrator(const SdlRumbleVibrator&) = delete;
    SdlRumbleVibrator& operator=(const SdlRumbleVibrator&) = delete;

    void vibrate(int milliseconds) override;

    const std::vector<int>& requests() const { return recorded_.requests(); }
    // Whether the last request of more than 0 ms made a controller rumble.
    bool lastRumbled() const { return lastRumbled_; }

private:
    _SDL_GameController* findController();

    RecordingVibrator recorded_;
    _SDL_GameController* controller_ = nullptr;
    bool sdlReady_ = false;
    bool lastRumbled_ = false;
};

} // namespace eng
