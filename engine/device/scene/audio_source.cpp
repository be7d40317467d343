/*
 * Connects a scene component to one source of the engine's mixer. Before awake() the setters just
 * store values; awake() creates the source and pushes those values through the same setters. From
 * then on they forward to the mixer, and the clip, volume and pitch it kept are read back. The
 * mixer must outlive the component, whose destructor may still call it.
 */
#include "engine/device/scene/audio_source.h"

#include <typeindex>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"

namespace eng {

// The mixer pointer and voice keep their empty defaults; a copied voice would make two components
// destroy the same source.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable(other), clip_(other.clip_), volume_(other.volume_), pitch_(other.pitch_), loop_(other.loop_) {
}

AudioSource::~AudioSource() {
    release();
}

void registerAudioTypes() {
    // Lets repeated calls register the type just once.
    static bool done = false;
    if (done) return;
    done = true;
    registry()
        .add<AudioSource>("AudioSource")
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void AudioSource::awake() {
    mixer_ = &engine().service<AudioService>().mixer();
    voice_ = mixer_->createSource();
    // Values set by a scene file before waking go through the mixer's limits too.
    setClip(clip_);
    setVolume(volume_);
    setPitch(pitch_);
    setLoop(loop_);
}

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
        // Setting 1.5 stores 1 here; a NaN is refused, so the mixer's previous volume comes back.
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

void AudioSource::play() {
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

void AudioSource::release() {
    if (voice_) mixer_->destroySource(voice_);
    // Emptying the handle makes the second release, from the destructor after onDestroy(), do
    // nothing.
    voice_ = {};
}

} // namespace eng
