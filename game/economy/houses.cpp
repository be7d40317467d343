/*
 * Reveals children of the object each component sits on: HousesController activates them in turn
 * on a timer, HouseRandomizer activates one of them. HouseRandomizer::start also fetches the
 * camera noise that Shake needs, so Shake does nothing before it.
 */
#include "game/economy/houses.h"

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

namespace game {

void HousesController::start() {
    eng::startRoutine(*this, BuildingsBuild());
}

eng::Routine HousesController::BuildingsBuild() {
    co_await eng::WaitSeconds{1.2f};
    // The count is read each round: houses added meanwhile rise too.
    for (int i = 0; i < transform().childCount(); ++i) {
        // With five houses the last one rises about 2 s after the start: 1.2 s plus four gaps of
        // 0.2 s.
        transform().child(i).object().setActive(true);
        co_await eng::WaitSeconds{0.2f};
    }
}

void HouseRandomizer::start() {
    const int n = transform().childCount();
    if (n == 0) {
        eng::log::error("HouseRandomizer " + object().name() + " has no looks to show");
    } else {
        // The upper bound is exclusive: four looks give range(0, 3) and an index from 0 to 2,
        // while a single look gives 0.
        const int index = engine().random().range(0, n - 1);
        transform().child(index).object().setActive(true);
    }
    if (VirtualCamera) virtualCameraNoise = eng::Ref<eng::CameraNoise>(VirtualCamera->noise());
}

eng::Routine HouseRandomizer::Shake() {
    // A house without a camera has nothing to shake.
    if (!virtualCameraNoise) co_return;
    virtualCameraNoise->setAmplitudeGain(ShakeAmplitude);
    co_await eng::WaitSeconds{1.0f};
    if (virtualCameraNoise) virtualCameraNoise->setAmplitudeGain(0);
}

} // namespace game
