#include "game/traffic/wobblinger.h"

#include "engine/tween/tween.h"

namespace game {

void Wobblinger::start() {
    // From here on every tween of the game advances with the physics steps, so the stack's
    // follow moves and everything else stay in step with the bodies.
    eng::tween::setDefaultUpdate(engine(), eng::UpdateMode::Physics);
    eng::startRoutine(*this, DelayRoutine());
}

eng::Routine Wobblinger::DelayRoutine() {
    // Let the landing settle before picking the wreck to follow.
    for (int i = 0; i < 3; ++i)
        co_await eng::EndOfFrame{};
    co_await eng::WaitRealSeconds{0.3f};
    const int index = transform().siblingIndex();
    if (setTargetAuto && index >= 2 && transform().parent())
        target = eng::Ref<eng::Object>(&transform().parent()->child(index - 2).object());
    if (target) targetSavedPos = target->transform().position();
}

void Wobblinger::fixedUpdate() {
    const eng::Object* followed = target.get();
    if (!followed) return;
    targetSavedPos = followed->transform().position();
    const eng::Vec3 here = transform().position();
    // One short move per step, never stopped: the overlapping moves give the lagging sway.
    eng::tween::move(object(), eng::Vec3(targetSavedPos.x, here.y, targetSavedPos.z), followSpeed);
}

} // namespace game
