#pragma once
// The press's dressing, driven by the press animation's events: a crushed car model
// appears in the press slot, travels to the shredder, sinks into it with particles and
// goes away.

#include "engine/fx/particle_effect.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class PressAnimationController final : public eng::Cloneable<PressAnimationController, eng::Behaviour> {
public:
    eng::Ref<eng::Object> carParent;
    eng::Ref<eng::Object> dachechyiliCar; // the crushed car model
    eng::Ref<eng::Object> dachechyiliCarParent;
    eng::Ref<eng::Object> shredderUpPlace;
    eng::Ref<eng::Object> particlePlace;
    eng::Ref<eng::Object> pressParent;
    eng::Ref<eng::Object> carJumpsInShredder;
    eng::Ref<eng::ParticleEffect> carInShredder;
    eng::Ref<eng::Object> dachechyiliCarObj;  // in the press slot
    eng::Ref<eng::Object> dachechyiliCarObj2; // on its way into the shredder

    void SpawnDachechyiliCar();
    void SpawnPressParticle();
    void ChangeDachechyilCarParent();
    void ShutDownParticle();

private:
    void CarMoveDownAndParticles();
};

// Marks the shredder in the scene; it has no logic of its own.
class Shredder final : public eng::Cloneable<Shredder, eng::Behaviour> {};

} // namespace game
