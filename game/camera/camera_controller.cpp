#include "game/camera/camera_controller.h"

#include "engine/core/time.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"

namespace game {

void CameraController::start() {
    takeFraming();
    SetTargetChar(TruckController::instance->object(), firstTargetIsPlayer);
}

void CameraController::takeFraming() {
    eng::Vec3 truckPosition = TruckController::instance->transform().position();
    eng::Vec3 cameraPosition = CinemachineController::instance->truckCam->transform().position();
    playerOffsetOfCM = cameraPosition - truckPosition;
    truckOffsetOfCM = cameraPosition - truckPosition;
    framed_ = true;
}

void CameraController::SetTargetChar(eng::Object& _target, bool targetIsPlayer) {
    // The truck boarding at start may come before this behaviour's own start; the camera is
    // then placed by the framing the scene gave it, not on top of the truck.
    if (!framed_) takeFraming();
    target = eng::Ref<eng::Object>(&_target);
    CinemachineController& director = *CinemachineController::instance;
    eng::Object& truckCamera = director.truckCam->object();
    truckCamera.transform().setPosition(TruckController::instance->transform().position() + truckOffsetOfCM);
    targetCamera = eng::Ref<eng::Object>(&truckCamera);
    director.ChangeCameraBetweenPlayerAndTruck(targetIsPlayer);
    offset = targetCamera->transform().position() - target->transform().position();
}

void CameraController::fixedUpdate() {
    if (!followWithcode) return;

    // The framing for the truck's size: the smallest trucks get a fixed view, mid sizes
    // keep their height, the largest keep whatever the camera choice gave them.
    const int capacityLevel = GameManager::instance->capacityUpgradeIndex;
    if (capacityLevel <= 0) {
        offset = eng::Vec3(9, 23, -18);
    } else if (capacityLevel <= 2) {
        // Only x and z are replaced, so y stays as SetTargetChar() measured it, or at 23 if level
        // 0 was applied since.
        offset.x = 9;
        offset.z = -18;
    }

    eng::Transform& camera = targetCamera->transform();
    // With followSpeed 5 and a 0.02 s step, t is 0.1: a tenth of the remaining gap per step. The
    // clamp keeps a large product from overshooting the target.
    const float t = eng::clamp01(followSpeed * time().fixedDeltaTime);
    camera.setPosition(eng::lerp(camera.position(), target->transform().position() + offset, t));
    if (onlyHorizontal) camera.setLocalPosition(eng::Vec3(camera.localPosition().x, 0, 0));
}

} // namespace game
