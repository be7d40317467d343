#include "engine/device/mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/det_math.h"
#include "engine/core/log.h"

namespace eng {

namespace {

float approach(float from, float to, float by) {
    return from < to ? std::min(to, from + by) : std::max(to, from - by);
}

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
    for (std::uint32_t i = 0; i < sources_.size(); ++i) {
        SourceSlot& s = sources_[i];
        if (sources_.taken(i) && s.clip == clip) {
            s.clip = {};
            s.silence();
        }
    }
    clips_[clip.index].clip = {}; // the samples go now, not when the slot is taken again
    clips_.release(clip);
}

bool Mixer::hasClip(AudioClipId clip) const {
    std::lock_guard lock(mutex_);
    return findClip(clip) != nullptr;
}

void Mixer::writeClip(AudioClipId clip, std::size_t first, const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (!findClip(clip)) return;
    std::vector<float>& to = clips_[clip.index].clip.samples;
    if (first >= to.size()) return;
    count = std::min(count, to.size() - first);
    std::copy(samples, samples + count, to.begin() + static_cast<std::ptrdiff_t>(first));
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
    if (clip && !findClip(clip)) {
        log::error("audio: can't set a clip that was removed");
        return;
    }
    s->clip = clip;
    s->silence();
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

void Mixer::setMaxVoices(AudioSourceId source, int voices) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "set the voices of");
    if (!s) return;
    s->maxVoices = std::clamp(voices, 1, kMaxVoices);
    for (int v = s->maxVoices; v < kMaxVoices; ++v)
        s->voices[v] = Voice{};
}

void Mixer::play(AudioSourceId source) {
    std::lock_guard lock(mutex_);
    SourceSlot* s = findSource(source, "play");
    if (!s) return;
    // A source without a clip plays nothing, silently: the sound registry may hold empty entries.
    if (!findClip(s->clip)) {
        s->silence();
        return;
    }
    bool sounding = false;
    for (const Voice& v : s->voices)
        sounding = sounding || v.playing;
    if (!sounding) s->heard = s->volume; // nothing to glide from
    Voice* free = nullptr;
    if (s->maxVoices == 1) {
        free = &s->voices[0];
    } else {
        const auto spacing = static_cast<std::uint64_t>(kVoiceSpacing * sampleRate_);
        for (int v = 0; v < s->maxVoices; ++v) {
            Voice& voice = s->voices[v];
            if (!voice.playing) {
                if (!free) free = &voice;
            } else if (voice.startedAt + spacing > mixedFrames_) {
                return; // the same sound has only just begun
            }
        }
        if (!free) return; // every voice is taken
    }
    *free = Voice{true, 0, mixedFrames_};
    ++s->started;
}

void Mixer::stop(AudioSourceId source) {
    std::lock_guard lock(mutex_);
    if (SourceSlot* s = findSource(source, "stop")) s->silence();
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
    return voicesPlaying(source) > 0;
}

int Mixer::maxVoices(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s ? s->maxVoices : 1;
}

std::uint64_t Mixer::voicesStarted(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    return s ? s->started : 0;
}

int Mixer::voicesPlaying(AudioSourceId source) const {
    std::lock_guard lock(mutex_);
    const SourceSlot* s = findSource(source);
    if (!s) return 0;
    int n = 0;
    for (const Voice& v : s->voices)
        n += v.playing ? 1 : 0;
    return n;
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (finite(volume, "master volume")) masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) {
        levels_.frames += static_cast<std::uint64_t>(frames);
        return;
    }
    for (std::uint32_t i = 0; i < sources_.size(); ++i) {
        if (!sources_.taken(i)) continue;
        SourceSlot& s = sources_[i];
        const ClipSlot* c = nullptr;
        for (int v = 0; v < s.maxVoices; ++v) {
            Voice& voice = s.voices[v];
            if (!voice.playing) continue;
            if (!c) c = findClip(s.clip);
            if (!c) {
                s.silence();
                break;
            }
            mixVoice(s, voice, c->clip, out, frames);
        }
        s.heard = approach(s.heard, s.volume, glideStep() * static_cast<float>(frames));
    }
    limit(out, frames);
    mixedFrames_ += static_cast<std::uint64_t>(frames);
}

void Mixer::limit(float* out, int frames) {
    const std::size_t n = static_cast<std::size_t>(frames) * kChannels;
    // Four running maxima, like the sums below, so the search need not wait on one value.
    // The loudest of a block is one of its samples whichever way it is searched.
    float peaks[4] = {0, 0, 0, 0};
    std::size_t p = 0;
    for (; p + 4 <= n; p += 4)
        for (int k = 0; k < 4; ++k)
            peaks[k] = std::max(peaks[k], std::abs(out[p + k]));
    for (; p < n; ++p)
        peaks[0] = std::max(peaks[0], std::abs(out[p]));
    float loudest = std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
    // Most blocks are well under the ceiling with the gain at rest: nothing to turn down.
    if (limiterCut_ > 0.0f || loudest > kCeiling) {
        // The gain climbs back towards 1 by this share of the way each frame. What is kept is
        // how far the gain is below 1: kept as the gain itself, its last steps would be smaller
        // than a float near 1 can show and it would stall short of rest for good.
        const float hold = static_cast<float>(dmath::exp(-1.0 / (kLimiterRelease * sampleRate_)));
        loudest = 0;
        // Kept in a local: written through `out`, the member would be reloaded every frame.
        float cut = limiterCut_;
        for (int f = 0; f < frames; ++f) {
            float& l = out[2 * f];
            float& r = out[2 * f + 1];
            cut *= hold;
            float gain = 1.0f - cut;
            const float peak = std::max(std::abs(l), std::abs(r)) * gain;
            if (peak > kCeiling) {
                gain *= kCeiling / peak;
                cut = 1.0f - gain;
            }
            l = std::clamp(l * gain, -kCeiling, kCeiling);
            r = std::clamp(r * gain, -kCeiling, kCeiling);
            loudest = std::max({loudest, std::abs(l), std::abs(r)});
        }
        // Close enough to rest to take the quick way again.
        limiterCut_ = cut < kLimiterRest ? 0.0f : cut;
    }
    // Four running sums keep the additions from waiting on one another.
    float sums[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
            sums[k] += out[i + k] * out[i + k];
    for (; i < n; ++i)
        sums[0] += out[i] * out[i];
    levels_.frames += static_cast<std::uint64_t>(frames);
    levels_.peak = std::max(levels_.peak, loudest);
    levels_.sumSquares += static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3];
}

bool Mixer::limiting() const {
    std::lock_guard lock(mutex_);
    return limiterCut_ > 0.0f;
}

OutputLevels Mixer::levels() const {
    std::lock_guard lock(mutex_);
    return levels_;
}

void Mixer::resetLevels() {
    std::lock_guard lock(mutex_);
    levels_ = {};
}

namespace {

// Frames [f, end) of one voice into `out`, while none of them can reach the clip's last frame:
// the next frame is always i + 1 and the voice never ends or wraps in here. The arithmetic is
// the general loop's, step for step, so the mix is the same to the bit.
template <bool Stereo>
int mixRun(const float* samples, double& position, double step, float gain, float* out, int f, int end) {
    for (; f < end; ++f) {
        const int i = static_cast<int>(position);
        const float frac = static_cast<float>(position - i);
        const float* a = samples + static_cast<std::size_t>(i) * (Stereo ? 2 : 1);
        const float* b = a + (Stereo ? 2 : 1);
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float rightSample = Stereo ? a[1] + (b[1] - a[1]) * frac : left;
        out[2 * f] += gain * left;
        out[2 * f + 1] += gain * rightSample;
        position += step;
    }
    return f;
}

} // namespace

void Mixer::mixVoice(const SourceSlot& s, Voice& voice, const AudioClip& clip, float* out, int frames) {
    const int length = clip.frames();
    if (length == 0) {
        voice = Voice{};
        return;
    }
    const double step = static_cast<double>(s.pitch) * clip.sampleRate / sampleRate_;
    const float glide = glideStep();
    const float target = s.volume;
    float heard = s.heard;
    bool gliding = heard != target;
    const float master = masterVolume_;
    float gain = heard * master;
    const float* samples = clip.samples.data();
    const int channels = clip.channels;
    const int right = channels == 2 ? 1 : 0;
    const bool loop = s.loop;
    // The frame after the last is the first again when looping; otherwise the last.
    const int after = loop ? 0 : length - 1;
    double position = voice.position;
    int f = 0;
    while (f < frames) {
        if (gliding) {
            heard = approach(heard, target, glide);
            gain = heard * master;
            // Arrived: from here on every frame's gain is this one, as it would be recomputed.
            gliding = heard != target;
        } else if (step > 0 && position >= 0) {
            // The frames that surely stay two short of the clip's end (the sum of steps drifts
            // by far less than a frame), mixed without the end tests.
            const double room = (static_cast<double>(length) - 2.0 - position) / step;
            if (room >= 2) {
                const int end =
                    room - 1 < static_cast<double>(frames - f) ? f + static_cast<int>(room - 1) : frames;
                f = right ? mixRun<true>(samples, position, step, gain, out, f, end)
                          : mixRun<false>(samples, position, step, gain, out, f, end);
                if (f >= frames) break;
            }
        }
        const int i = static_cast<int>(position);
        const float frac = static_cast<float>(position - i);
        const int j = i + 1 < length ? i + 1 : after;
        const float* a = samples + static_cast<std::size_t>(i) * channels;
        const float* b = samples + static_cast<std::size_t>(j) * channels;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float rightSample = right ? a[1] + (b[1] - a[1]) * frac : left;
        out[2 * f] += gain * left;
        out[2 * f + 1] += gain * rightSample;
        ++f;

        position += step;
        if (position >= length) {
            if (!loop) {
                voice = Voice{};
                return;
            }
            position = std::fmod(position, static_cast<double>(length));
        }
    }
    voice.position = position;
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
