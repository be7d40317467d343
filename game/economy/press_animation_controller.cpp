/*
 * Hands a crushed model along through two references: SpawnDachechyiliCar fills dachechyiliCarObj,
 * and ChangeDachechyilCarParent passes it on to dachechyiliCarObj2 and moves it to
 * shredderUpPlace. The end of that move calls CarMoveDownAndParticles, which sinks the model and
 * destroys it. The spawn has to come first, or the hand-over returns without doing anything.
 */
#include "game/economy/press_animation_controller.h"

#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/core/game_manager.h"

namespace game {

void PressAnimationController::SpawnDachechyiliCar() {
    eng::Transform& slot = carParent->transform();
    if (slot.childCount() > 0) slot.child(0).object().setActive(false);
    eng::Object& crushed = scene().instantiate(*dachechyiliCar, &dachechyiliCarParent->transform());
    // Keeps the world pose: the model stays where dachechyiliCarParent put it, but follows the
    // slot from now on.
    crushed.transform().setParent(&slot, true);
    dachechyiliCarObj = eng::Ref<eng::Object>(&crushed);
}

void PressAnimationController::SpawnPressParticle() {
    GameManager::instance->vfxManager.SpawnVfx("PressPressing", pressParent->transform().position());
}

void PressAnimationController::ChangeDachechyilCarParent() {
    if (!dachechyiliCarObj) return;
    dachechyiliCarObj->transform().setParent(nullptr, true);
    dachechyiliCarObj2 = dachechyiliCarObj;
    // Emptied so that a second call before the next spawn returns at the top.
    dachechyiliCarObj = {};
    eng::tween::move(*dachechyiliCarObj2, shredderUpPlace->transform().position(), 1)
        .onComplete([self = eng::Ref<PressAnimationController>(this)] {
            if (self) self->CarMoveDownAndParticles();
        });
}

void PressAnimationController::CarMoveDownAndParticles() {
    if (carJumpsInShredder && shredderUpPlace)
        scene().instantiate(*carJumpsInShredder, shredderUpPlace->transform().position(),
                            eng::Quat(1, 0, 0, 0));
    if (carInShredder) carInShredder->play();
    if (dachechyiliCarObj2) {
        eng::tween::moveY(*dachechyiliCarObj2, -10, 3);
        // The same 3 s as the sinking, so the model goes as the move ends; the particles are
        // stopped earlier, after 1 s.
        scene().destroy(*dachechyiliCarObj2, 3);
    }
    eng::invokeLater(*this, "ShutDownParticle", 1);
}

void PressAnimationController::ShutDownParticle() {
    if (carInShredder) carInShredder->stop();
}

} // namespace game
