/*
 * Keeps clips and sources in slot pools and sums the playing sources into a stereo buffer. Control
 * calls change a source's slot, and mix() reads those slots, advances their positions and clears
 * the playing flag when a clip ends. Public methods here take the mutex before touching that
 * shared state, then use the find helpers and mixSource(), which expect it to be held. The mutex
 * is not recursive, so a public method must not call another one while holding it.
 */
#include "engine/device/mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {

// Guards the clamps in the setters: std::clamp and std::max don't reliably replace a NaN, which
// would then spread into the mixed samples.
bool finite(float v, const char* what) {
    if (std::isfinite(v)) return true;
    log::error(std::string("audio: refused a ") + what + " that is not a finite number");
    return false;
}

} // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

AudioClipId Mixer::addClip(AudioClip clip) {
    if (clip.channels != 1 && clip.channels != 2) {
        log::error("audio: a clip with " + std::to_string(clip.channels) + " channels can't be played");
        return {};
    }
    if (clip.sampleRate <= 0) {
        log::error("audio: a clip needs a sample rate above 0");
        return {};
    }
    // Drops a trailing partial frame: 5 stereo floats make 2 frames, so 4 are kept. This runs
    // before the lock, so a large resize doesn't hold up mix().
    clip.samples.resize(static_cast<std::size_t>(clip.frames()) * clip.channels);
    std::lock_guard lock(mutex_);
    AudioClipId id = clips_.acquire();
    clips_[id.index].clip = std::move(clip);
    return id;
}

void Mixer::removeClip(AudioClipId clip) {
    std::lock_guard lock(mutex_);
    if (!findClip(clip)) return;
    // Detach the clip while its id still compares equal to what the sources hold. Free slots can
    // keep an old clip id, hence the taken() test.
    for (std::uint32_t i = 0; i < sources_.size(); ++i) {
        SourceSlot& s = sources_[i];
        if (sources_.taken(i) && s.clip == clip) {
            s.clip = {};
            s.playing = false;
            s.position = 0;
        }
    }
    clips_[clip.index].clip = {}; // the samples go now, not when the slot is taken again
    clips_.release(clip);
}

bool Mixer::hasClip(AudioClipId clip) const {
    std::lock_guard lock(mutex_);
    return findClip(clip) != nullptr;
}

AudioSourceId Mixer::createSource() {
    std::lock_guard lock(mutex_);
    AudioSourceId id = sources_.acquire();
    // The pool returns a slot with its last occupant's values, so volume, loop and playing are
    // reset here.
    sources_[id.index] = SourceSlot{};
    return id;
}

void Mixer::destroySource(AudioSourceId source) {
    std::lock_guard lock(mutex_);
    if (findSource(source, "destroy")) sources_.release(source);
}

bool Mixer::hasSource(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    return findSource(source) != nullptr;
}

void Mixer::setClip(AudioSourceId source, AudioClipId clip) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "set the clip of");
    if (!s) return;
    // An empty id passes and clears the source's clip. A stale id leaves the source as it was,
    // still playing if it was.
    if (clip && !findClip(clip)) {
        log::error("audio: can't set a clip that was removed");
        return;
    }
    s->clip = clip;
    // The old position could lie past the end of a shorter new clip, and mixSource() indexes by it
    // unchecked.
    s->playing = false;
    s->position = 0;
}

void Mixer::setVolume(AudioSourceId source, float volume) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "set the volume of");
    // A stale source fails first, so it logs one error and the value isn't checked.
    if (s && finite(volume, "volume")) s->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::setPitch(AudioSourceId source, float pitch) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "set the pitch of");
    if (s && finite(pitch, "pitch")) s->pitch = std::max(pitch, 0.0f);
}

void Mixer::setLoop(AudioSourceId source, bool loop) {
    std::lock_guard lock(mutex_);
    if (SourceSlot* s = findSource(source, "set the loop of")) s->loop = loop;
}

void Mixer::play(AudioSourceId source) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "play");
    if (!s) return;
    // A source without a clip plays nothing, silently: the sound registry may hold empty entries.
    s->playing = findClip(s->clip) != nullptr;
    s->position = 0;
}

void Mixer::stop(AudioSourceId source) {
    std::lock_guard lock(mutex_);
    if (SourceSlot* s = findSource(source, "stop")) {
        s->playing = false;
        s->position = 0;
    }
}

AudioClipId Mixer::clip(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s ? s->clip : AudioClipId{};
}

float Mixer::volume(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s ? s->volume : 1.0f;
}

float Mixer::pitch(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s ? s->pitch : 1.0f;
}

bool Mixer::loop(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s && s->loop;
}

bool Mixer::isPlaying(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s && s->playing;
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (finite(volume, "master volume")) masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    // Sources add to the buffer, so it starts at silence, which is also the result when nothing
    // plays. `out` must hold 2 * frames floats.
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(mutex_);
    for (std::uint32_t i = 0; i < sources_.size(); ++i) {
        SourceSlot& s = sources_[i];
        // Releasing a source doesn't clear its playing flag, so the flag counts only in a taken
        // slot.
        if (!sources_.taken(i) || !s.playing) continue;
        const ClipSlot* c = findClip(s.clip);
        if (!c) {
            s.playing = false;
            continue;
        }
        mixSource(s, c->clip, out, frames);
    }
    // Clamp after all sources are summed: 0.8 + 0.6 - 0.5 gives 0.9, while clamping after each
    // addition would give 0.5.
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * kChannels; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void Mixer::mixSource(SourceSlot& s, const AudioClip& clip, float* out, int frames) {
    const int length = clip.frames();
    if (length == 0) {
        s.playing = false;
        return;
    }
    // Clip frames to advance per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz mixer
    // steps 1.8375. At pitch 0 the source stays on one frame and keeps playing.
    const double step = static_cast<double>(s.pitch) * clip.sampleRate / sampleRate_;
    const float gain = s.volume * masterVolume_;
    const float* samples = clip.samples.data();
    // Offset of the right sample within a frame; 0 for mono makes both outputs read the same
    // sample.
    const int right = clip.channels == 2 ? 1 : 0;
    for (int f = 0; f < frames; ++f) {
        // The position stays in [0, length): clip changes, play and stop reset it to 0, and the
        // end of this loop wraps or stops it.
        const int i = static_cast<int>(s.position);
        const float frac = static_cast<float>(s.position - i);
        // The frame after the last is the first again when looping; otherwise the last.
        const int j = i + 1 < length ? i + 1 : (s.loop ? 0 : length - 1);
        const float* a = samples + static_cast<std::size_t>(i) * clip.channels;
        const float* b = samples + static_cast<std::size_t>(j) * clip.channels;
        // Linear interpolation between neighbouring frames: 0.2 and 0.6 at frac 0.25 give 0.3.
        out[2 * f] += gain * (a[0] + (b[0] - a[0]) * frac);
        out[2 * f + 1] += gain * (a[right] + (b[right] - a[right]) * frac);

        s.position += step;
        if (s.position >= length) {
            if (!s.loop) {
                s.playing = false;
                s.position = 0;
                return;
            }
            // The remainder keeps the overshoot, so loops stay in time: length 100 and position
            // 101.25 resume at 1.25. A step longer than the whole clip is also brought back in
            // range.
            s.position = std::fmod(s.position, static_cast<double>(length));
        }
    }
}

// Lookup for calls that change a source: a stale handle is logged with `action` as the verb. The
// const overload stays silent, for queries. The pointer must not outlive the lock, as the packed
// pool moves its slots when it grows.
Mixer::SourceSlot* Mixer::findSource(AudioSourceId source, const char* action) {
    if (SourceSlot* s = sources_.get(source)) return s;
    log::error(std::string("audio: can't ") + action + " a source that doesn't exist");
    return nullptr;
}

const Mixer::SourceSlot* Mixer::findSource(AudioSourceId source) const {
    return sources_.get(source);
}

const Mixer::ClipSlot* Mixer::findClip(AudioClipId clip) const {
    return clips_.get(clip);
}

} // namespace eng
