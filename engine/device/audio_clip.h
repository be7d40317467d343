#pragma once
// A sound held in memory as float samples in [-1, 1], interleaved by channel; loaded from
// a WAV file (engine/device/wav.h) or generated here.

#include <vector>

namespace eng {

class Random;

struct AudioClip {
    int sampleRate = 48000;
    int channels = 1; // 1 or 2
    std::vector<float> samples;

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// A mono sine starting at phase zero, with 5 ms fades at both ends so it doesn't click.
AudioClip makeTone(float frequency, float seconds, float amplitude = 0.5f, int sampleRate = 48000);
// Mono white noise fading linearly to silence over its length: hits, bursts, puffs.
AudioClip makeNoiseBurst(float seconds, Random& random, float amplitude = 0.5f, int sampleRate = 48000);

} // namespace eng
