#pragma once
// Named sounds with one music track. SetupSources gives every entry an audio source on
// the host object (GameManager's). The game's haptic and effect requests play the sound
// of the same name, where there is one (playIfListed).

#include <string>
#include <string_view>
#include <vector>

#include "engine/device/mixer.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace eng {
class AudioSource;
}

namespace game {

struct Sound {
    std::string name;
    eng::AudioClipId clip; // a WAV file of the content folder, named in the scene
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    eng::Ref<eng::AudioSource> source; // created by SetupSources
    // How many copies may ring at once when requested in quick succession (money pickups);
    // a looped sound always has one.
    int voices = 4;
};

class AudioManager {
public:
    std::string musicName = "theme";
    bool SoundMuted = false;
    bool MusicMuted = false;
    std::vector<Sound> sounds;

    void SetupSources();
    void PlayAudio(std::string_view soundName);
    void StopAudio(std::string_view soundName);
    void ToggleMusic();
    void ToggleSounds();

    // PlayAudio for a name that has an entry; other names are quietly passed over, since
    // every haptic and effect request comes here and only some have a sound.
    void playIfListed(std::string_view soundName);

    // The object that receives the audio sources; set by the owner at creation.
    void setHost(eng::Object& host) { host_ = eng::Ref<eng::Object>(&host); }

private:
    Sound* find(std::string_view soundName);
    eng::Ref<eng::Object> host_;
};

} // namespace game
