#pragma once
// Short shakes of up to three virtual cameras: the noise amplitude goes up for a while and
// back to 0. The shakes are routines the caller hosts, so a shake started by a car ends
// with that car.

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class CameraShaker final : public eng::Cloneable<CameraShaker, eng::Behaviour> {
public:
    float ShakeAmplitude = 0;
    float shakeTime = 0; // game seconds
    float hitShakeAmplitude = 0;
    float hitshakeTime = 0; // game seconds
    eng::Ref<eng::VirtualCamera> VirtualCamera_1;
    eng::Ref<eng::CameraNoise> virtualCameraNoise_1;
    eng::Ref<eng::VirtualCamera> VirtualCamera_2;
    eng::Ref<eng::CameraNoise> virtualCameraNoise_2;
    eng::Ref<eng::VirtualCamera> VirtualCamera_3;
    eng::Ref<eng::CameraNoise> virtualCameraNoise_3;

    void start() override;

    // The explosion shake; start it on the caller: eng::startRoutine(car, shaker.Shake()).
    eng::Routine Shake();
    // The shake of a hit.
    eng::Routine HitShake();

private:
    // Takes everything it needs up front, so it never reaches back into the shaker.
    static eng::Routine ShakeFor(eng::Ref<eng::CameraNoise> noise1, eng::Ref<eng::CameraNoise> noise2,
                                 eng::Ref<eng::CameraNoise> noise3, float amplitude, float seconds);
};

} // namespace game
