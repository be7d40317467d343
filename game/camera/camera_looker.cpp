/*
 * Reads the director's truckCam on every update, so a newly assigned truck camera is faced at
 * once.
 */
#include "game/camera/camera_looker.h"

#include "engine/scene/object.h"
#include "game/camera/cinemachine_controller.h"

namespace game {

void CameraLooker::update() {
    if (!look) return;
    transform().lookAt(CinemachineController::instance->truckCam->transform().position());
}

} // namespace game
