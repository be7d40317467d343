/*
 * Describes the feedback registries and their entries to the engine's type registry, field by
 * field, so that scene data can fill them. The quoted names are the link to that data and have to
 * stay as the scenes spell them, even if a member is renamed. Host objects and the links to the
 * sounds are not listed, since they are handed over in code through setHost and setSounds.
 */
#include "game/register.h"
#include "engine/device/scene/audio_clip_field.h"
#include "engine/scene/registry.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/haptic_manager.h"
#include "game/feedback/vfx_manager.h"

namespace game {

// The registries are plain structs inside GameManager; the scene fills their entries there.
void registerFeedbackTypes() {
    // Lets repeated calls pass without registering the types twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    r.addStruct<Haptic>("Haptic").field("name", &Haptic::name).field("power", &Haptic::power);
    r.addStruct<HapticManager>("HapticManager")
        .field("hapticsEnabled", &HapticManager::hapticsEnabled)
        .field("haptics", &HapticManager::haptics);

    r.addStruct<VFX>("VFX").field("name", &VFX::name).field("vfx", &VFX::vfx);
    r.addStruct<VFX_Manager>("VFX_Manager").field("VFX_Effects", &VFX_Manager::VFX_Effects);

    // Sources are made at run time, by SetupSources.
    r.addStruct<Sound>("Sound")
        .field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("pitch", &Sound::pitch)
        .field("loop", &Sound::loop)
        .field("voices", &Sound::voices);
    r.addStruct<AudioManager>("AudioManager")
        .field("musicName", &AudioManager::musicName)
        .field("SoundMuted", &AudioManager::SoundMuted)
        .field("MusicMuted", &AudioManager::MusicMuted)
        .field("sounds", &AudioManager::sounds);
}

} // namespace game
