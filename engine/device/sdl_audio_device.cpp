/*
 * Opens an SDL output whose callback pulls frames from the mixer. The mixer must outlive the
 * device, which holds a reference to it.
 */
#include "engine/device/sdl_audio_device.h"

#include <SDL.h>

#include <string>

#include "engine/core/log.h"
#include "engine/device/mixer.h"

namespace eng {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("audio: no sound (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(mixer));
    SDL_AudioSpec wanted{};
    wanted.freq = mixer.sampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Mixer::kChannels;
    wanted.samples = 512; // about 10 ms at 48 kHz: a hit sounds with the hit
    wanted.callback = &SdlAudioDevice::fill;
    // SDL keeps this raw pointer for its callbacks; the object is on the heap, so handing over the
    // unique_ptr doesn't move it.
    wanted.userdata = device.get();
    // No changes allowed: SDL converts to whatever the hardware wants.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->device_ == 0) {
        log::warning(std::string("audio: no sound (") + SDL_GetError() + ")");
        // The destructor skips its cleanup while device_ is 0, so the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) {
        // Close first, so no callback runs once the object is gone.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// A stereo float frame is 8 bytes, so 4096 bytes ask for 512 frames.
void SdlAudioDevice::fill(void* self, unsigned char* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->mixer_.mix(reinterpret_cast<float*>(stream),
                       bytes / static_cast<int>(sizeof(float) * Mixer::kChannels));
}

} // namespace eng
