/*
 * Records each vibration request, then tries to rumble a controller, which is opened on demand and
 * kept between requests.
 */
#include "engine/device/sdl_rumble.h"

#include <SDL.h>

namespace eng {

namespace {
// Strong enough to feel on a phone-sized motor and on a gamepad's.
constexpr Uint16 kStrength = 0xC000;
} // namespace

SdlRumbleVibrator::SdlRumbleVibrator() {
    sdlReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlRumbleVibrator::~SdlRumbleVibrator() {
    // The controller is closed before its subsystem, which is quit only if its start succeeded.
    if (controller_) SDL_GameControllerClose(controller_);
    if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* SdlRumbleVibrator::findController() {
    // An unplugged controller's handle is closed first, so the search below can pick another.
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    if (!controller_) {
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
            if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
        }
    }
    return controller_;
}

void SdlRumbleVibrator::vibrate(int milliseconds) {
    recorded_.vibrate(milliseconds);
    if (milliseconds <= 0) return;
    // Cleared before the early exit, so a request without SDL or a controller reads as not
    // rumbled.
    lastRumbled_ = false;
    if (!sdlReady_) return;
    if (SDL_GameController* c = findController()) {
        lastRumbled_ =
            SDL_GameControllerRumble(c, kStrength, kStrength, static_cast<Uint32>(milliseconds)) == 0;
    }
}

} // namespace eng
