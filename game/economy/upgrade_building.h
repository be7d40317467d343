#pragma once
// The upgrade station: entering it opens the upgrade panel on the HUD, leaving it plays
// the panel's closing animation. The truck's entry also parks the truck on the station.

#include "engine/anim/animator.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/volume.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class UpgradeBuilding final : public eng::Cloneable<UpgradeBuilding, eng::Behaviour> {
public:
    bool isUpgradePlace = false; // the truck's entry also switches to the upgrade view
    eng::Ref<eng::ParticleEffect> onUpgradeParticle;
    eng::Ref<eng::Animator> animator; // trigger "Leave"
    eng::Ref<eng::BoxVolume> collider;
    eng::Ref<eng::Object> sprite; // the ground marking, hidden while the panel is open

    void onEnable() override;

    void ShowUpgradePanel();
    void HideUpgradePanel();
};

} // namespace game
