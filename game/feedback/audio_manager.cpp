/*
 * Plays, stops and mutes sounds by name through one audio source per entry. SetupSources must run
 * after setHost and before the other calls have an effect, since they skip entries without a
 * source.
 */
#include "game/feedback/audio_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"

namespace game {

// The first entry with the name wins. The pointer leads into the vector, so it must not be kept
// across a change to sounds.
Sound* AudioManager::find(std::string_view soundName) {
    for (Sound& s : sounds)
        if (s.name == soundName) return &s;
    return nullptr;
}

void AudioManager::SetupSources() {
    if (!host_) {
        eng::log::error("AudioManager has no object to put its audio sources on");
        return;
    }
    for (Sound& s : sounds) {
        auto& source = host_->addComponent<eng::AudioSource>();
        s.source = eng::Ref<eng::AudioSource>(&source);
        source.setClip(s.clip);
        source.setVolume(s.volume);
        source.setPitch(s.pitch);
        source.setLoop(s.loop);
    }
    // The music starts last because PlayAudio needs the source created in the loop.
    PlayAudio(musicName);
}

void AudioManager::PlayAudio(std::string_view soundName) {
    Sound* s = find(soundName);
    if (!s) {
        eng::log::warning("Sound " + std::string(soundName) + " not found!");
        return;
    }
    if (s->source) s->source->play();
}

void AudioManager::StopAudio(std::string_view soundName) {
    Sound* s = find(soundName);
    if (!s) {
        eng::log::warning("Sound " + std::string(soundName) + " not found!");
        return;
    }
    if (s->source) s->source->stop();
}

void AudioManager::ToggleMusic() {
    Sound* music = find(musicName);
    if (!music) return;
    if (MusicMuted) {
        if (music->source) music->source->setVolume(music->volume);
        MusicMuted = false;
    } else {
        // Muting only drops the volume and does not stop the track.
        if (music->source) music->source->setVolume(0);
        MusicMuted = true;
    }
}

void AudioManager::ToggleSounds() {
    for (Sound& s : sounds) {
        if (s.name == musicName || !s.source) continue;
        // SoundMuted still holds the old state here, so true means this call restores the volumes;
        // flipping it before the loop would reverse the result.
        s.source->setVolume(SoundMuted ? s.volume : 0);
    }
    SoundMuted = !SoundMuted;
}

} // namespace game
