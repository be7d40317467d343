/*
 * Drives the noise gain of three virtual cameras for two kinds of shake. The noises are looked up
 * once in start(), which has to run first, because a shake begun earlier would copy empty
 * references and move nothing. Both public shakes pass through ReducedMotion for their amplitude
 * and then share one timed routine.
 */
#include "game/camera/camera_shaker.h"

#include "game/core/reduced_motion.h"

namespace game {

namespace {
// An unset camera slot gives an empty reference, which setGain skips, so fewer than three cameras
// will do.
eng::Ref<eng::CameraNoise> noiseOf(const eng::Ref<eng::VirtualCamera>& camera) {
    return camera ? eng::Ref<eng::CameraNoise>(camera->noise()) : eng::Ref<eng::CameraNoise>();
}

void setGain(const eng::Ref<eng::CameraNoise>& noise, float gain) {
    if (noise) noise->setAmplitudeGain(gain);
}
} // namespace

void CameraShaker::start() {
    virtualCameraNoise_1 = noiseOf(VirtualCamera_1);
    virtualCameraNoise_2 = noiseOf(VirtualCamera_2);
    virtualCameraNoise_3 = noiseOf(VirtualCamera_3);
}

// Amplitude and duration are read at the call, so later changes to the fields leave a running
// shake as it is.
eng::Routine CameraShaker::Shake() {
    return ShakeFor(virtualCameraNoise_1, virtualCameraNoise_2, virtualCameraNoise_3,
                    ReducedMotion::of(engine()).shake(ShakeAmplitude), shakeTime);
}

eng::Routine CameraShaker::HitShake() {
    return ShakeFor(virtualCameraNoise_1, virtualCameraNoise_2, virtualCameraNoise_3,
                    ReducedMotion::of(engine()).shake(hitShakeAmplitude), hitshakeTime);
}

eng::Routine CameraShaker::ShakeFor(eng::Ref<eng::CameraNoise> noise1, eng::Ref<eng::CameraNoise> noise2,
                                    eng::Ref<eng::CameraNoise> noise3, float amplitude, float seconds) {
    setGain(noise1, amplitude);
    setGain(noise2, amplitude);
    setGain(noise3, amplitude);
    co_await eng::WaitSeconds{seconds};
    setGain(noise1, 0);
    setGain(noise2, 0);
    setGain(noise3, 0);
}

} // namespace game
