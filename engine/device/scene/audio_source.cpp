/*
 * Connects scene components to the engine's mixer and feeds Ogg sound into it piece by piece.
 * AudioService maps file paths to shared clips and queues those not fully decoded; clipFromFile
 * fills the queue, and the Input stage of each frame drains it into clips the mixer already holds.
 * AudioSource stores its settings itself until awake creates a mixer source, and from then on its
 * setters pass them to the mixer as well. HeadlessAudioOutput pulls the mixer by the engine's
 * clock, and the registration code opens clips and sources to scene files.
 */
#include "engine/device/scene/audio_source.h"

#include <algorithm>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/device/ogg.h"
#include "engine/device/scene/audio_clip_field.h"
#include "engine/device/wav.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace eng {

// Leaves mixer_ and voice_ empty: with a shared voice, two components would destroy the same mixer
// source. The copy gets its own in awake.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable(other), clip_(other.clip_), volume_(other.volume_), pitch_(other.pitch_), loop_(other.loop_),
      maxVoices_(other.maxVoices_) {}

AudioService::AudioService(Engine&) {}
AudioService::~AudioService() = default;

AudioClipId AudioService::clipFromFile(const std::filesystem::path& file, std::string* error) {
    // Normalized as text only: "sounds/./hit.ogg" and "sounds/hit.ogg" share a clip, but a link to
    // the same file under another name doesn't.
    const std::string key = file.lexically_normal().string();
    // The mixer is asked too, since the clip may have been removed from it; the file is then read
    // again and the entry replaced below.
    if (auto it = files_.find(key); it != files_.end() && mixer_.hasClip(it->second)) return it->second;
    std::string why;
    auto bytes = readAudioBytes(file, &why);
    if (!bytes) {
        if (error) *error = why;
        return {};
    }
    AudioClipId id;
    if (looksLikeOgg(*bytes)) {
        auto decoder = OggDecoder::open(std::move(*bytes), &why);
        if (!decoder) {
            if (error) *error = file.string() + ": " + why;
            return {};
        }
        AudioClip clip;
        clip.sampleRate = decoder->sampleRate();
        clip.channels = decoder->channels();
        // Full length from the start and silent where nothing is decoded yet, so later pieces are
        // written in place and the clip never has to grow.
        clip.samples.assign(decoder->frames() * static_cast<std::size_t>(clip.channels), 0.0f);
        // At 44100 Hz this is 22050 frames. A clip no longer than that is finished here and never
        // enters the queue.
        const auto first = static_cast<int>(kFirstDecode * clip.sampleRate);
        decoder->decode(clip.samples.data(), first);
        id = mixer_.addClip(std::move(clip));
        if (id && !decoder->done()) pending_.push_back({id, std::move(decoder)});
        // The shortest rest first: effects are whole within a frame or two, the music after.
        std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.decoder->frames() - a.decoder->decoded() < b.decoder->frames() - b.decoder->decoded();
        });
    } else {
        WavResult wav = decodeWav(*bytes);
        if (!wav) {
            if (error) *error = file.string() + ": " + wav.error;
            return {};
        }
        id = mixer_.addClip(std::move(*wav.clip));
    }
    if (id) files_[key] = id;
    return id;
}

// Decodes the next piece into scratch_ and copies it to the matching place in the mixer's clip.
// True means the decoder has nothing more to give, so the caller must drop it from the queue.
bool AudioService::decodeInto(Pending& p, std::size_t frames) {
    OggDecoder& d = *p.decoder;
    // Taken before decoding, which advances it. The mixer's offsets count floats, so frame 22050
    // of a stereo clip is written at 44100.
    const std::size_t at = d.decoded();
    scratch_.resize(frames * static_cast<std::size_t>(d.channels()));
    const int got = d.decode(scratch_.data(), static_cast<int>(frames));
    mixer_.writeClip(p.clip, at * static_cast<std::size_t>(d.channels()), scratch_.data(),
                     static_cast<std::size_t>(got) * static_cast<std::size_t>(d.channels()));
    if (d.done() && d.decoded() < d.frames())
        log::warning("audio: a clip ends " + std::to_string(d.frames() - d.decoded()) +
                     " frames before its stated length; the rest plays as silence");
    return d.done();
}

// Spends a budget measured in seconds of sound, not of computing time, on the front of the queue;
// what one clip leaves over goes to the next.
void AudioService::decodeSome(double seconds) {
    while (!pending_.empty() && seconds > 0) {
        Pending& p = pending_.front();
        if (!mixer_.hasClip(p.clip)) { // removed while it was being decoded
            pending_.erase(pending_.begin());
            continue;
        }
        const int rate = p.decoder->sampleRate();
        const std::size_t left = p.decoder->frames() - p.decoder->decoded();
        // The extra frame guarantees progress when the budget left is shorter than one frame. With
        // 1.0 s at 44100 Hz and 22050 frames left, all 22050 are decoded and 0.5 s remains for the
        // next clip.
        const std::size_t frames = std::min(left, static_cast<std::size_t>(seconds * rate) + 1);
        seconds -= static_cast<double>(frames) / rate;
        // The erase also frees the decoder with its copy of the file's bytes, and p must not be
        // used after it.
        if (decodeInto(p, frames)) pending_.erase(pending_.begin());
    }
}

void AudioService::onStage(Stage stage) {
    if (stage == Stage::Input && !pending_.empty()) decodeSome(kDecodePerFrame);
}

AudioSource::~AudioSource() {
    release();
}

namespace detail {

std::unique_ptr<FieldType> FieldTraits<AudioClipId>::make() {
    auto t = std::make_unique<FieldType>();
    t->kind = FieldKind::Asset;
    t->cppType = typeid(AudioClipId);
    t->assetKind = "audio clip";
    t->checkAsset = [](const std::filesystem::path& file) -> std::optional<std::string> {
        std::string error;
        auto bytes = readAudioBytes(file, &error);
        if (!bytes) return error;
        if (looksLikeOgg(*bytes)) { // the headers tell; decoding waits for the build
            if (!OggDecoder::open(std::move(*bytes), &error)) return file.string() + ": " + error;
            return std::nullopt;
        }
        // Unlike the Ogg check, this decodes the whole file and then drops the clip.
        WavResult wav = decodeWav(*bytes);
        if (!wav) return file.string() + ": " + wav.error;
        return std::nullopt;
    };
    t->loadAsset = [](Engine& engine, const std::filesystem::path& file,
                      void* field) -> std::optional<std::string> {
        std::string error;
        AudioClipId clip = engine.service<AudioService>().clipFromFile(file, &error);
        if (!clip) return error;
        *static_cast<AudioClipId*>(field) = clip;
        return std::nullopt;
    };
    t->clearAsset = [](void* field) { *static_cast<AudioClipId*>(field) = {}; };
    t->copy = &copyField<AudioClipId>; // the same file gives the same clip
    return t;
}

} // namespace detail

void registerAudioTypes() {
    // Lets this be called repeatedly while the type is added to the registry once.
    static bool done = false;
    if (done) return;
    done = true;
    registry()
        .add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("maxVoices", &AudioSource::maxVoices_)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void AudioSource::awake() {
    mixer_ = &engine().service<AudioService>().mixer();
    // Has to come before the setters below, which reach the mixer only when voice_ is set.
    voice_ = mixer_->createSource();
    // Values set by a scene file before waking go through the mixer's limits too.
    setClip(clip_);
    setVolume(volume_);
    setPitch(pitch_);
    setLoop(loop_);
    setMaxVoices(maxVoices_);
}

// Before waking the value is just stored. Afterwards it is read back from the mixer, so clip()
// reports what the mixer holds; volume, pitch and voice count work the same way.
void AudioSource::setClip(AudioClipId clip) {
    clip_ = clip;
    if (voice_) {
        mixer_->setClip(voice_, clip);
        clip_ = mixer_->clip(voice_);
    }
}

void AudioSource::setVolume(float volume) {
    volume_ = volume;
    if (voice_) {
        mixer_->setVolume(voice_, volume);
        volume_ = mixer_->volume(voice_);
    }
}

void AudioSource::setPitch(float pitch) {
    pitch_ = pitch;
    if (voice_) {
        mixer_->setPitch(voice_, pitch);
        pitch_ = mixer_->pitch(voice_);
    }
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_) mixer_->setLoop(voice_, loop);
}

HeadlessAudioOutput::HeadlessAudioOutput(Engine& engine) : engine_(engine) {
    // What played before it was asked for is not owed.
    mixed_ = static_cast<std::uint64_t>(engine.time().preciseUnscaledTime *
                                        engine.service<AudioService>().mixer().sampleRate());
}

void HeadlessAudioOutput::onStage(Stage stage) {
    if (stage != Stage::EndOfFrame) return;
    Mixer& mixer = engine_.service<AudioService>().mixer();
    // Counts the total due since the clock's zero instead of adding up rounded amounts per frame,
    // so rounding errors don't build up. At 48000 Hz and 2.0 s, due is 96000; with mixed_ at
    // 93500, the 2500 owed are mixed as 1024, 1024 and 452.
    const auto due = static_cast<std::uint64_t>(engine_.time().preciseUnscaledTime * mixer.sampleRate());
    constexpr int kBlock = 1024;
    buffer_.resize(static_cast<std::size_t>(kBlock) * Mixer::kChannels);
    while (mixed_ < due) {
        const int frames = static_cast<int>(std::min<std::uint64_t>(kBlock, due - mixed_));
        mixer.mix(buffer_.data(), frames);
        mixed_ += static_cast<std::uint64_t>(frames);
    }
}

void AudioSource::setMaxVoices(int voices) {
    maxVoices_ = voices;
    if (voice_) {
        mixer_->setMaxVoices(voice_, voices);
        maxVoices_ = mixer_->maxVoices(voice_);
    }
}

int AudioSource::voicesPlaying() const {
    return voice_ ? mixer_->voicesPlaying(voice_) : 0;
}

void AudioSource::play() {
    // A missing voice, before waking or after destruction, is refused just like a disabled
    // component, with the same warning.
    if (!voice_ || !isActiveAndEnabled()) {
        log::warning("audio: can't play the disabled audio source on \"" + object().name() + "\"");
        return;
    }
    mixer_->play(voice_);
}

void AudioSource::stop() {
    if (voice_) mixer_->stop(voice_);
}

bool AudioSource::isPlaying() const {
    return voice_ && mixer_->isPlaying(voice_);
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    release();
}

// Runs from both onDestroy and the destructor; clearing voice_ turns the second call into a no-op.
// mixer_ is a plain pointer, so the call that still has a voice must come while the mixer is
// alive.
void AudioSource::release() {
    if (voice_) mixer_->destroySource(voice_);
    voice_ = {};
}

} // namespace eng
