/*
 * Parks the parent car at start by disabling its `CarWandering` and nav agent, and switches both
 * back on once `Shake` has held its camera kick for 0.1 s.
 */
#include "game/traffic/car_jump.h"

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/nav/nav_components.h"
#include "game/core/reduced_motion.h"
#include "game/traffic/car_wandering.h"

namespace game {

void CarJump::SetParentDriving(bool driving) {
    eng::Transform* parent = transform().parent();
    if (!parent) return;
    // Both are switched together: a `CarWandering` still updating with `canDrive` set would turn
    // the agent straight back on.
    if (auto* wandering = parent->object().getComponent<CarWandering>()) wandering->setEnabled(driving);
    if (auto* agent = parent->object().getComponent<eng::NavAgent>()) agent->setEnabled(driving);
}

void CarJump::start() {
    SetParentDriving(false);
    if (VirtualCamera) virtualCameraNoise = eng::Ref<eng::CameraNoise>(VirtualCamera->noise());
}

eng::Routine CarJump::Shake() {
    // Without a camera there is no kick, but the car still gets going.
    if (virtualCameraNoise)
        virtualCameraNoise->setAmplitudeGain(ReducedMotion::of(engine()).shake(ShakeAmplitude));
    co_await eng::WaitSeconds{0.1f};
    if (virtualCameraNoise) virtualCameraNoise->setAmplitudeGain(0);
    SetParentDriving(true);
}

} // namespace game
