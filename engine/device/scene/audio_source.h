#pragma once
// Audio sources as components, on the engine's one mixer. The desktop app puts the mixer
// on the speakers with SdlAudioDevice; headless runs mix nothing unless they ask for the
// HeadlessAudioOutput below.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/mixer.h"
#include "engine/scene/component.h"
#include "engine/scene/service.h"

namespace eng {

class OggDecoder;

class AudioService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kAudio;
    explicit AudioService(Engine&);
    ~AudioService() override;
    Mixer& mixer() { return mixer_; }

    // The clip of a WAV or Ogg Vorbis file, read into the mixer the first time it is asked
    // for and shared after that; empty (with the reason in `error`) when the file can't be
    // read. An Ogg clip is playable at once: its first kFirstDecode seconds are decoded
    // here, the rest at the start of the following frames, kDecodePerFrame seconds of
    // sound a frame, the shortest clips first (so loading the music doesn't hold up the
    // scene, and decoding stays well ahead of anything playing).
    AudioClipId clipFromFile(const std::filesystem::path& file, std::string* error = nullptr);
    static constexpr double kFirstDecode = 0.5;
    static constexpr double kDecodePerFrame = 1.0;

    // Clips still being decoded.
    std::size_t decoding() const { return pending_.size(); }
    // Decodes up to `seconds` of sound of the clips still being decoded.
    void decodeSome(double seconds);
    void onStage(Stage stage) override;

private:
    struct Pending {
        AudioClipId clip;
        std::unique_ptr<OggDecoder> decoder;
    };
    bool decodeInto(Pending& p, std::size_t frames);

    Mixer mixer_;
    std::map<std::string, AudioClipId> files_;
    std::vector<Pending> pending_;
    std::vector<float> scratch_;
};

// Where no sound card pulls the mixer (headless runs), this pulls it in step with the
// engine's real-time clock, at the end of every frame, and throws the sound away; the
// mixer's levels then tell what a player would have heard. Ask for it to start it.
class HeadlessAudioOutput : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kSoundOutput;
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
