/*
 * Feeds the animator from the walking speed and carries out what animation events ask for. An idle
 * variant is drawn once when the speed falls below the rest limit, and randomIdleOnce holds it
 * until the character moves again or a caller asks for a new draw.
 */
#include "game/character/player_animations.h"

#include "engine/anim/animator.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"

namespace game {

void PlayerAnimations::StartMoveAnim(float speed, bool randomIdleAgain) {
    if (!playerAnimator) return;
    if (randomIdleAgain) randomIdleOnce = false;
    playerAnimator->setFloat("speed", speed);
    if (speed > kRestSpeed) randomIdleOnce = false;
    // Starting with the flag clear, speeds 0, 0, 0.5, 0 draw a variant on the first and last call;
    // the second finds the flag set.
    if (speed < kRestSpeed && !randomIdleOnce) {
        randomIdleOnce = true;
        playerAnimator->setFloat("IdleIndex", static_cast<float>(engine().random().range(0, kIdleVariants)));
    }
}

void PlayerAnimations::GoIdle() {
    if (playerAnimator) playerAnimator->setTrigger("GoIdle");
}

void AnimEvents::DestroyObject() {
    scene().destroy(object());
}

void AnimationEventController::PlayParticle(int index) {
    if (!player) return;
    const eng::Ref<eng::Object>* leg = nullptr;
    const eng::Ref<eng::Object>* puff = nullptr;
    if (index == 2) {
        leg = &rightLeg;
        puff = &rightLegParticle;
    } else if (index == 1) {
        leg = &leftLeg;
        puff = &leftLegParticle;
    } else {
        return;
    }
    if (!*leg || !*puff) return;
    // Made as a child of the leg first, so it is placed relative to the foot.
    eng::Object& clone = scene().instantiate(**puff, &(*leg)->transform());
    // Left where the foot touched while the character walks on.
    clone.transform().setParent(nullptr, true);
    // Makes the puff show even if the template is kept switched off.
    clone.setActive(true);
    scene().destroy(clone, kPuffSeconds);
}

} // namespace game
