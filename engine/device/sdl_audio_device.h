#pragma once
// Plays a mixer on SDL's default audio output. Headless runs and machines without sound
// get no device: open() logs a warning and returns nothing, and the game goes on silent.

#include <memory>

namespace eng {

class Mixer;

class SdlAudioDevice {
public:
    static std::unique_ptr<SdlAudioDevice> open(Mixer& mixer);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

private:
    SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    static void fill(void* self, unsigned char* stream, int bytes);

    Mixer& mixer_;
    unsigned int device_ = 0;
};

} // namespace eng
