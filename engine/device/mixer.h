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
//
// A source plays one voice unless told it may overlap itself (setMaxVoices): then play()
// starts another voice of its clip beside those still sounding, so forty money pickups
// in a second ring out instead of restarting one another. Voices stay bounded: a request
// while all of them sound is dropped, and requests that come before the newest voice has
// sounded for kVoiceSpacing seconds merge into it (they would only add up to a louder
// copy of the same sound).
//
// A volume change while a source sounds glides there within kVolumeGlide seconds instead
// of jumping, so switching the music or the effects off mid-note doesn't click.
//
// The mix goes through a limiter: a sum that would pass kCeiling is turned down at once
// and let back up over kLimiterRelease seconds, so many loud sounds at once never clip.
// The mixer measures what it puts out (levels()), for tests, meters and the line a run
// logs at its end.

#include <cmath>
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

// What the mixer has put out since its levels were last reset.
struct OutputLevels {
    std::uint64_t frames = 0;
    float peak = 0;        // the largest sample, either channel
    double sumSquares = 0; // over both channels
    double rms() const { return frames ? std::sqrt(sumSquares / (2.0 * static_cast<double>(frames))) : 0.0; }
};

class Mixer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 8;
    static constexpr double kVoiceSpacing = 0.03;
    static constexpr float kCeiling = 0.9f;
    static constexpr double kLimiterRelease = 0.15;
    // How far below 1 the limiter's gain may be and count as back at rest (about 0.001 dB).
    static constexpr float kLimiterRest = 1e-4f;
    static constexpr double kVolumeGlide = 0.005;

    explicit Mixer(int sampleRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    AudioClipId addClip(AudioClip clip);
    // Sources that hold the clip stop and lose it.
    void removeClip(AudioClipId clip);
    bool hasClip(AudioClipId clip) const;
    // Fills in part of a clip that is still being decoded (its samples were silence until
    // now): `count` samples from sample `first` on, cut to the clip's length.
    void writeClip(AudioClipId clip, std::size_t first, const float* samples, std::size_t count);

    AudioSourceId createSource();
    void destroySource(AudioSourceId source);
    bool hasSource(AudioSourceId source) const;

    // Changing the clip stops the source.
    void setClip(AudioSourceId source, AudioClipId clip);
    void setVolume(AudioSourceId source, float volume);
    void setPitch(AudioSourceId source, float pitch);
    void setLoop(AudioSourceId source, bool loop);
    // How many voices of its clip the source may sound at once, 1 to kMaxVoices.
    void setMaxVoices(AudioSourceId source, int voices);
    // With one voice: plays the clip from its start, also when already playing. With
    // more: another voice, within the limits above.
    void play(AudioSourceId source);
    // Stops and rewinds every voice.
    void stop(AudioSourceId source);

    // Queries on a stale handle give the values of a new source.
    AudioClipId clip(AudioSourceId source) const;
    float volume(AudioSourceId source) const;
    float pitch(AudioSourceId source) const;
    bool loop(AudioSourceId source) const;
    bool isPlaying(AudioSourceId source) const;
    int maxVoices(AudioSourceId source) const;
    int voicesPlaying(AudioSourceId source) const;
    // How many times play() has started a voice (merged and dropped requests don't count).
    std::uint64_t voicesStarted(AudioSourceId source) const;

    void setMasterVolume(float volume);
    float masterVolume() const;
    // While paused (the game in the background) the mixer puts out silence and every voice
    // holds its place, to go on where it was.
    void setPaused(bool paused);
    bool paused() const;

    // Writes `frames` stereo frames (2 * frames floats) of everything playing, advancing
    // the sources; samples stay within [-kCeiling, kCeiling].
    void mix(float* out, int frames);

    OutputLevels levels() const;
    void resetLevels();
    // Whether the limiter is holding the gain down, sample by sample; at rest it costs a
    // search for the block's loudest sample only.
    bool limiting() const;

private:
    struct ClipSlot {
        AudioClip clip;
    };
    struct Voice {
        bool playing = false;
        double position = 0;         // in clip frames
        std::uint64_t startedAt = 0; // the mixer's frame count when it began
    };
    struct SourceSlot {
        AudioClipId clip;
        float volume = 1;
        float heard = 1; // the volume its voices sound at now, gliding towards `volume`
        float pitch = 1;
        bool loop = false;
        int maxVoices = 1;
        std::uint64_t started = 0;
        Voice voices[kMaxVoices];
        void silence() {
            for (Voice& v : voices)
                v = Voice{};
        }
    };

    SourceSlot* findSource(AudioSourceId source, const char* action);
    const SourceSlot* findSource(AudioSourceId source) const;
    const ClipSlot* findClip(AudioClipId clip) const;
    void mixVoice(const SourceSlot& source, Voice& voice, const AudioClip& clip, float* out, int frames);
    float glideStep() const { return static_cast<float>(1.0 / (kVolumeGlide * sampleRate_)); }
    void limit(float* out, int frames);

    int sampleRate_;
    float masterVolume_ = 1;
    bool paused_ = false;
    std::uint64_t mixedFrames_ = 0;
    float limiterCut_ = 0; // 1 minus the limiter's gain
    OutputLevels levels_;
    mutable std::mutex mutex_;
    SlotPool<ClipSlot, AudioClipId> clips_;
    SlotPool<SourceSlot, AudioSourceId> sources_;
};

} // namespace eng
