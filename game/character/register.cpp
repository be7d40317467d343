/*
 * Describes the character behaviours to the engine's registry, giving each type a text name, its
 * named fields and the operations that can be called by name. A chain starts at an add call, and
 * each field or op in it ties a string to a member pointer of that type. The strings are separate
 * from the C++ identifiers, so renaming a member leaves its registered name unchanged until the
 * string is edited too.
 */
#include "game/register.h"
#include "engine/anim/animator.h"
#include "engine/physics/character_mover.h"
#include "engine/scene/registry.h"
#include "game/character/player_animations.h"
#include "game/character/player_controller.h"
#include "game/character/player_movement.h"

namespace game {

void registerCharacterTypes() {
    static bool done = false;
    if (done) return;
    // Set before the first add, so a repeated call returns without adding a type twice.
    done = true;
    auto& r = eng::registry();

    using PC = PlayerController;
    // The cast picks the UpdateMoneyCount that takes one int; a bare member pointer would be
    // ambiguous if the name is overloaded.
    r.add<PC>("PlayerController")
        .field("vacuum", &PC::vacuum)
        .field("moneyReceivePoint", &PC::moneyReceivePoint)
        .field("bagControlPoint", &PC::bagControlPoint)
        .field("bagControlPointTwo", &PC::bagControlPointTwo)
        .field("fullTextSpawnPoint", &PC::fullTextSpawnPoint)
        .field("randTextPopUpPointPlayer", &PC::randTextPopUpPointPlayer)
        .field("randTextPopUpPointTruck", &PC::randTextPopUpPointTruck)
        .field("randTextPopUpPrefab", &PC::randTextPopUpPrefab)
        .field("randTextGarbagePopUpPoint", &PC::randTextGarbagePopUpPoint)
        .field("randTextGarbagePopUpPrefab", &PC::randTextGarbagePopUpPrefab)
        .field("tutorialIndicator", &PC::tutorialIndicator)
        .op("UpdateMoneyCount", static_cast<void (PC::*)(int)>(&PC::UpdateMoneyCount))
        .op("SpawnRandTextPopup", &PC::SpawnRandTextPopup)
        .op("SpawnRandGarbageTextPopup", &PC::SpawnRandGarbageTextPopup);
    using PM = PlayerMovement;
    // State that changes in play, such as moving and velocity, is listed beside the tuning values.
    // A new member becomes known here only through a line of its own.
    r.add<PM>("PlayerMovement")
        .field("characterController", &PM::characterController)
        .field("groundLayer", &PM::groundLayer)
        .field("moving", &PM::moving)
        .field("forwardChecker", &PM::forwardChecker)
        .field("groundCheck", &PM::groundCheck)
        .field("groundDistance", &PM::groundDistance)
        .field("gravity", &PM::gravity)
        .field("velocity", &PM::velocity)
        .field("isGrounded", &PM::isGrounded)
        .field("forwardCheckerGizmoColor", &PM::forwardCheckerGizmoColor)
        .field("walkSpeed", &PM::walkSpeed)
        .field("rotateSpeed", &PM::rotateSpeed)
        .op("FixGravity", &PM::FixGravity);

    using PA = PlayerAnimations;
    r.add<PA>("PlayerAnimations")
        .field("playerAnimator", &PA::playerAnimator)
        .field("randomIdleOnce", &PA::randomIdleOnce)
        .op("GoIdle", &PA::GoIdle);

    r.add<AnimEvents>("AnimEvents").op("DestroyObject", &AnimEvents::DestroyObject);

    using AE = AnimationEventController;
    // AE is short for this type, not for AnimEvents above.
    r.add<AE>("AnimationEventController")
        .field("leftLegParticle", &AE::leftLegParticle)
        .field("leftLeg", &AE::leftLeg)
        .field("rightLegParticle", &AE::rightLegParticle)
        .field("rightLeg", &AE::rightLeg)
        .field("player", &AE::player)
        .op("PlayParticle", &AE::PlayParticle);
}

} // namespace game
