/*
 * Turns a named request into a sound and a device vibration, taking the sound first so that
 * switching vibration off does not silence it.
 */
#include "game/feedback/haptic_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/device/vibration.h"
#include "engine/scene/engine.h"
#include "game/core/devices.h"
#include "game/feedback/audio_manager.h"

namespace game {

void HapticManager::PlayHaptic(std::string_view hapticName) {
    if (sounds_) sounds_->playIfListed(hapticName);
    if (!hapticsEnabled) return;
    for (const Haptic& h : haptics) {
        if (h.name != hapticName) continue;
        if (host_)
            if (auto* vibrator = host_->engine().service<Devices>().vibrator) vibrator->vibrate(h.power);
        // The first matching entry ends the search even without a vibrator, so a missing device is
        // not reported as an unknown name.
        return;
    }
    eng::log::warning("Haptic " + std::string(hapticName) + " not found!");
}

void HapticManager::DisableVibration() {
    hapticsEnabled = !hapticsEnabled;
}

} // namespace game
