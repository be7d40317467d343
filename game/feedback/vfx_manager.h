#pragma once
// Named visual effects: each entry's template is cloned at a point, at the scene root.
// Held by GameManager, which hands it the sounds: a request also plays the sound of the
// same name, whether or not the effect has an entry.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class AudioManager;

struct VFX {
    std::string name;
    eng::Ref<eng::Object> vfx; // template of the effect; may be empty
};

class VFX_Manager {
public:
    std::vector<VFX> VFX_Effects;

    // The spawned effect, or empty when the name has no entry or the entry no template.
    // The clone looks after its own lifetime; callers may adjust it.
    eng::Ref<eng::Object> SpawnVfx(std::string_view vfxName, eng::Vec3 spawnPosition);
    // `spawnRotation` is Euler angles in degrees.
    eng::Ref<eng::Object> SpawnVfx(std::string_view vfxName, eng::Vec3 spawnPosition,
                                   eng::Vec3 spawnRotation);

    // The registry whose sound of the same name each request plays; held by the same owner.
    void setSounds(AudioManager* sounds) { sounds_ = sounds; }

private:
    AudioManager* sounds_ = nullptr;
    eng::Ref<eng::Object> spawn(std::string_view vfxName, eng::Vec3 position, eng::Quat rotation);
};

} // namespace game
