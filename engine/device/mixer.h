#pragma once
// The software mixer: clips and audio sources mixed into stereo float frames. It owns
// every clip and source and hands out handles; a handle to a removed clip or destroyed
// source is stale, and using it is a logged error that does nothing.
//
// The audio device's thread calls mix() while the game's thread changes sources, so
// every call takes the mixer's lock; none of them waits on anything else. Tests call
// mix() themselves: nothing here needs a device.
//
// A source plays its clip at `pitch` times the clip's own speed (pitch 2 is an octave
// up and half as long), resampled to the mixer's rate, scaled by `volume` and the
// master volume. Volume is kept in [0, 1] and pitch at 0 or more; values that are not
// finite numbers are refused. Mono clips play on both channels.

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/slot_pool.h"
#include "engine/device/audio_clip.h"

namespace eng {

struct AudioClipId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0: never a clip
    explicit operator bool() const { return generation != 0; }
    bool operator==(const AudioClipId&) const = default;
};

struct AudioSourceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0: never a source
    explicit operator bool() const { return generation != 0; }
    bool operator==(const AudioSourceId&) const = default;
};

class Mixer {
public:
    static constexpr int kChannels = 2;

    explicit Mixer(int sampleRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    AudioClipId addClip(AudioClip clip);
    // Sources that hold the clip stop and lose it.
    void removeClip(AudioClipId clip);
    bool hasClip(AudioClipId clip) const;

    AudioSourceId createSource();
    void destroySource(AudioSourceId source);
    bool hasSource(AudioSourceId source) const;

    // Changing the clip stops the source.
    void setClip(AudioSourceId source, AudioClipId clip);
    void setVolume(AudioSourceId source, float volume);
    void setPitch(AudioSourceId source, float pitch);
    void setLoop(AudioSourceId source, bool loop);
    // Plays the clip from its start, also when already playing.
    void play(AudioSourceId source);
    // Stops and rewinds.
    void stop(AudioSourceId source);

    // Queries on a stale handle give the values of a new source.
    AudioClipId clip(AudioSourceId source) const;
    float volume(AudioSourceId source) const;
    float pitch(AudioSourceId source) const;
    bool loop(AudioSourceId source) const;
    bool isPlaying(AudioSourceId source) const;

    void setMasterVolume(float volume);
    float masterVolume() const;

    // Writes `frames` stereo frames (2 * frames floats) of everything playing, advancing
    // the sources; samples are clamped to [-1, 1].
    void mix(float* out, int frames);

private:
    struct ClipSlot {
        AudioClip clip;
    };
    struct SourceSlot {
        AudioClipId clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool playing = false;
        double position = 0; // in clip frames
    };

    SourceSlot* findSource(AudioSourceId source, const char* action);
    const SourceSlot* findSource(AudioSourceId source) const;
    const ClipSlot* findClip(AudioClipId clip) const;
    void mixSource(SourceSlot& source, const AudioClip& clip, float* out, int frames);

    int sampleRate_;
    float masterVolume_ = 1;
    mutable std::mutex mutex_;
    SlotPool<ClipSlot, AudioClipId> clips_;
    SlotPool<SourceSlot, AudioSourceId> sources_;
};

} // namespace eng
