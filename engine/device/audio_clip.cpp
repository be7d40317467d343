/*
 * Synthesises mono clips in memory: the length becomes a frame count, then each sample is a
 * waveform value times a gain that shapes the clip's ends.
 */
#include "engine/device/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"
#include "engine/core/random.h"

namespace eng {

namespace {
int frameCount(float seconds, int sampleRate) {
    // Written as a negation so that a NaN length also gives 0 frames, and with it an empty clip.
    if (!(seconds > 0) || sampleRate <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(seconds) * sampleRate));
}
} // namespace

AudioClip makeTone(float frequency, float seconds, float amplitude, int sampleRate) {
    AudioClip clip{sampleRate, 1, {}};
    const int frames = frameCount(seconds, sampleRate);
    clip.samples.resize(static_cast<std::size_t>(frames));
    // At 48000 Hz this is 240 frames; half the clip caps it, so the two fades never overlap.
    const int fade = std::min(frames / 2, sampleRate / 200);
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (int i = 0; i < frames; ++i) {
        double gain = amplitude;
        if (i < fade) gain *= static_cast<double>(i) / fade;
        if (frames - 1 - i < fade) gain *= static_cast<double>(frames - 1 - i) / fade;
        clip.samples[static_cast<std::size_t>(i)] = static_cast<float>(gain * dmath::sin(step * i));
    }
    return clip;
}

AudioClip makeNoiseBurst(float seconds, Random& random, float amplitude, int sampleRate) {
    AudioClip clip{sampleRate, 1, {}};
    const int frames = frameCount(seconds, sampleRate);
    clip.samples.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Over 4 frames this gives 1, 0.75, 0.5 and 0.25: the envelope stops one step above 0.
        float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(frames);
        clip.samples[static_cast<std::size_t>(i)] = amplitude * envelope * random.range(-1.0f, 1.0f);
    }
    return clip;
}

} // namespace eng
