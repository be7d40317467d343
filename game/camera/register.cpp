/*
 * Tells the engine's registry about the camera behaviours: the name each is known by, the fields
 * reachable by name and the operations that can be called by name. The body runs once, however
 * often the function is called.
 */
#include "game/register.h"
#include "engine/routine/routine.h"
#include "engine/scene/registry.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_looker.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/cinemachine_controller.h"

namespace game {

void registerCameraTypes() {
    // Later calls return at the test below, so no type is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    using CM = CinemachineController;
    // activeIsPlayer, activeCam, camTransitionInProgress and targetesList are not listed, as the
    // director fills them in while it runs. The two methods that need a target object are not
    // offered as operations.
    r.add<CM>("CinemachineController")
        .field("cameraController", &CM::cameraController)
        .field("transitionSeconds", &CM::transitionSeconds)
        .field("playerCam", &CM::playerCam)
        .field("truckCam", &CM::truckCam)
        .field("truckUpgrade_CM", &CM::truckUpgrade_CM)
        .field("truckUpgradeCams", &CM::truckUpgradeCams)
        .field("unlockerCam", &CM::unlockerCam)
        .field("allMapCM", &CM::allMapCM)
        .field("transitionAfterTime", &CM::transitionAfterTime)
        .field("stayTime", &CM::stayTime)
        .field("inTransitionAllMapCM", &CM::inTransitionAllMapCM)
        .op("ChangeCameraBetweenPlayerAndTruck", &CM::ChangeCameraBetweenPlayerAndTruck)
        .op("RemoveCameraFromTarget", &CM::RemoveCameraFromTarget);

    using CC = CameraController;
    // The two measured offsets are absent because start() computes them from the scene. A value
    // given for offset or target lasts only until start(), where SetTargetChar() overwrites both.
    r.add<CC>("CameraController")
        .field("followWithcode", &CC::followWithcode)
        .field("targetCamera", &CC::targetCamera)
        .field("firstTargetIsPlayer", &CC::firstTargetIsPlayer)
        .field("mainCam", &CC::mainCam)
        .field("onlyHorizontal", &CC::onlyHorizontal)
        .field("followSpeed", &CC::followSpeed)
        .field("offset", &CC::offset)
        .field("target", &CC::target);

    using CS = CameraShaker;
    // The three noise references are absent because start() derives them from the cameras listed
    // here. The operations are lambdas because Shake() and HitShake() only return a routine, which
    // still has to be started on some host.
    r.add<CS>("CameraShaker")
        .field("ShakeAmplitude", &CS::ShakeAmplitude)
        .field("shakeTime", &CS::shakeTime)
        .field("hitShakeAmplitude", &CS::hitShakeAmplitude)
        .field("hitshakeTime", &CS::hitshakeTime)
        .field("VirtualCamera_1", &CS::VirtualCamera_1)
        .field("VirtualCamera_2", &CS::VirtualCamera_2)
        .field("VirtualCamera_3", &CS::VirtualCamera_3)
        // From a scene binding the shake runs on the shaker itself.
        .op("Shake", eng::ArgKind::None, [](CS& s, const eng::OpArg&) { eng::startRoutine(s, s.Shake()); })
        .op("HitShake", eng::ArgKind::None,
            [](CS& s, const eng::OpArg&) { eng::startRoutine(s, s.HitShake()); });

    r.add<CameraLooker>("CameraLooker").field("look", &CameraLooker::look);
}

} // namespace game
