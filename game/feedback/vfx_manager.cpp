/*
 * Clones an effect template by name at a given point; both SpawnVfx forms end in spawn, which
 * requests the matching sound before it looks for the effect.
 */
#include "game/feedback/vfx_manager.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/feedback/audio_manager.h"

namespace game {

eng::Ref<eng::Object> VFX_Manager::SpawnVfx(std::string_view vfxName, eng::Vec3 spawnPosition) {
    // The identity rotation, with w given first.
    return spawn(vfxName, spawnPosition, eng::Quat(1, 0, 0, 0));
}

eng::Ref<eng::Object> VFX_Manager::SpawnVfx(std::string_view vfxName, eng::Vec3 spawnPosition,
                                            eng::Vec3 spawnRotation) {
    return spawn(vfxName, spawnPosition, eng::fromEuler(spawnRotation));
}

eng::Ref<eng::Object> VFX_Manager::spawn(std::string_view vfxName, eng::Vec3 position, eng::Quat rotation) {
    if (sounds_) sounds_->playIfListed(vfxName);
    for (const VFX& entry : VFX_Effects) {
        if (entry.name != vfxName) continue;
        eng::Object* tmpl = entry.vfx.get();
        // An entry without a template ends the search, so a later entry of the same name is not
        // tried.
        if (!tmpl) {
            eng::log::warning("Fvx not attached on " + entry.name);
            return {};
        }
        return eng::Ref<eng::Object>(&tmpl->scene().instantiate(*tmpl, position, rotation, nullptr));
    }
    eng::log::warning("Vfx " + std::string(vfxName) + " Not Found!");
    return {};
}

} // namespace game
