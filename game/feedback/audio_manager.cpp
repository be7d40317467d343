/*
 * Plays named sounds through one audio source per entry, with separate mute switches for the music
 * track and for the rest. Requests look their name up in the sounds list and act on the source
 * that SetupSources made, so before that call they do nothing audible. Muting sets volume to 0 and
 * leaves playback running.
 */
#include "game/feedback/audio_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"

namespace game {

// The first entry with the name wins. The pointer refers into the sounds vector, so it must not be
// kept across a change to that list.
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
        // Called again, it sets the sources up anew rather than doubling them.
        if (!s.source) s.source = eng::Ref<eng::AudioSource>(&host_->addComponent<eng::AudioSource>());
        eng::AudioSource& source = *s.source;
        source.setClip(s.clip);
        // Switches already set (a saved choice applied before the start) hold from the first sound.
        const bool muted = s.name == musicName ? MusicMuted : SoundMuted;
        source.setVolume(muted ? 0 : s.volume);
        source.setPitch(s.pitch);
        source.setLoop(s.loop);
        source.setMaxVoices(s.loop ? 1 : s.voices);
    }
    // Comes last because the track needs its source; with music muted it still starts, at volume
    // 0, so ToggleMusic can bring it back.
    PlayAudio(musicName);
}

void AudioManager::playIfListed(std::string_view soundName) {
    if (find(soundName)) PlayAudio(soundName);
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
        if (music->source) music->source->setVolume(0);
        MusicMuted = true;
    }
}

void AudioManager::ToggleSounds() {
    for (Sound& s : sounds) {
        if (s.name == musicName || !s.source) continue;
        s.source->setVolume(SoundMuted ? s.volume : 0);
    }
    // Flipped after the loop, which reads the old value to choose between restoring and silencing.
    SoundMuted = !SoundMuted;
}

} // namespace game
