#pragma once
// Named sounds with one music track. SetupSources gives every entry an audio source on
// the host object (GameManager's). The game's logic requests no sound today.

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
    eng::AudioClipId clip; // set by the app from its clip library; scene files do not name clips
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    eng::Ref<eng::AudioSource> source; // created by SetupSources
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

    // The object that receives the audio sources; set by the owner at creation.
    void setHost(eng::Object& host) { host_ = eng::Ref<eng::Object>(&host); }

private:
    Sound* find(std::string_view soundName);
    eng::Ref<eng::Object> host_;
};

} // namespace game
