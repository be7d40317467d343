#pragma once
// Audio sources as components, on the engine's one mixer. The desktop app puts the mixer
// on the speakers with SdlAudioDevice; headless runs mix nothing unless they ask for the
// HeadlessAudioOutput below.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/mixer.h"
#include "engine/scene/component.h"
#include "engine/scene/service.h"

namespace eng {

class AudioService : public Service {
public:
    explicit AudioService(Engine&) {}
    Mixer& mixer() { return mixer_; }

    // The clip of a WAV file, read into the mixer the first time it is asked for and
    // shared after that; empty (with the reason in `error`) when the file can't be read.
    AudioClipId clipFromFile(const std::filesystem::path& file, std::string* error = nullptr);

private:
    Mixer mixer_;
    std::map<std::string, AudioClipId> files_;
};

// Where no sound card pulls the mixer (headless runs), this pulls it in step with the
// engine's real-time clock, at the end of every frame, and throws the sound away; the
// mixer's levels then tell what a player would have heard. Ask for it to start it.
class HeadlessAudioOutput : public Service {
public:
    explicit HeadlessAudioOutput(Engine& engine);
    void onStage(Stage stage) override;

private:
    Engine& engine_;
    std::uint64_t mixed_ = 0;
    std::vector<float> buffer_;
};

// Registers the audio source, its fields and its Play/Stop operations for scene files.
void registerAudioTypes();

// Its settings live on the component, so a scene or a template can set them before the
// object wakes; from waking on it drives a source of the mixer, which it gives back when
// destroyed. A clone gets the same settings and a source of its own, not playing.
// Disabling the component or deactivating its object stops it, and play() is refused
// (with a warning) while it isn't active and enabled.
class AudioSource final : public Cloneable<AudioSource, Component> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void setClip(AudioClipId clip);
    AudioClipId clip() const { return clip_; }
    void setVolume(float volume); // kept in [0, 1]
    float volume() const { return volume_; }
    void setPitch(float pitch); // 0 or more
    float pitch() const { return pitch_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    // How many copies of the clip may sound at once (see Mixer::setMaxVoices).
    void setMaxVoices(int voices);
    int maxVoices() const { return maxVoices_; }
    int voicesPlaying() const;

    void play();
    void stop();
    bool isPlaying() const;
    // The mixer's source behind it; empty before waking and after destruction.
    AudioSourceId voice() const { return voice_; }

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend void registerAudioTypes();
    void release();

    AudioClipId clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    int maxVoices_ = 1;
    Mixer* mixer_ = nullptr;
    AudioSourceId voice_;
};

} // namespace eng
