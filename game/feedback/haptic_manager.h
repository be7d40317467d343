#pragma once
// Named device vibrations. Gameplay asks for a vibration by name; the first entry with
// that name decides its length. Held by GameManager, which hands it its host object and
// the sounds: a request also plays the sound of the same name, with vibration on or off.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class AudioManager;

struct Haptic {
    std::string name;
    int power = 0; // vibration length, milliseconds
};

class HapticManager {
public:
    bool hapticsEnabled = true;
    std::vector<Haptic> haptics;

    void PlayHaptic(std::string_view hapticName);
    // Flips vibration on or off (a second call switches it back on).
    void DisableVibration();

    // The object whose engine supplies the vibrator; set by the owner at creation.
    void setHost(eng::Object& host) { host_ = eng::Ref<eng::Object>(&host); }
    // The registry whose sound of the same name each request plays; held by the same owner.
    void setSounds(AudioManager* sounds) { sounds_ = sounds; }

private:
    eng::Ref<eng::Object> host_;
    AudioManager* sounds_ = nullptr;
};

} // namespace game
