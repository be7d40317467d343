#pragma once
// The character's animator parameters: the walking speed, one idle variant drawn per rest,
// and the return to idle. Also the animation events: removing an object and the footstep
// puffs.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace eng {
class Animator;
} // namespace eng

namespace game {

class PlayerAnimations final : public eng::Cloneable<PlayerAnimations, eng::Behaviour> {
public:
    static constexpr float kRestSpeed = 0.1f;
    static constexpr int kIdleVariants = 4;

    eng::Ref<eng::Animator> playerAnimator;
    bool randomIdleOnce = false; // an idle variant is chosen for this rest

    void StartMoveAnim(float speed, bool randomIdleAgain);
    void GoIdle();
};

class AnimEvents final : public eng::Cloneable<AnimEvents, eng::Behaviour> {
public:
    void DestroyObject();
};

class AnimationEventController final : public eng::Cloneable<AnimationEventController, eng::Behaviour> {
public:
    static constexpr float kPuffSeconds = 0.4f;

    eng::Ref<eng::Object> leftLegParticle; // template
    eng::Ref<eng::Object> leftLeg;
    eng::Ref<eng::Object> rightLegParticle; // template
    eng::Ref<eng::Object> rightLeg;
    bool player = false; // only the player's character leaves footsteps

    // 1: left foot, 2: right foot; anything else does nothing.
    void PlayParticle(int index);
};

} // namespace game
