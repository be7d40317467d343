#pragma once
// The camera director: decides which virtual camera is live for driving, walking, the
// upgrade station and the short tour that shows newly unlocked places. Priorities are 1
// (candidate for live) and 0.

#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CameraController;

class CinemachineController final : public eng::Cloneable<CinemachineController, eng::Behaviour> {
public:
    static eng::Ref<CinemachineController> instance;

    eng::Ref<CameraController> cameraController;
    float transitionSeconds = 0; // real seconds each unlocked place is shown
    bool activeIsPlayer = false;
    eng::Ref<eng::VirtualCamera> activeCam;
    eng::Ref<eng::VirtualCamera> playerCam;
    // One of truckUpgradeCams, picked by the capacity level.
    eng::Ref<eng::VirtualCamera> truckCam;
    eng::Ref<eng::VirtualCamera> truckUpgrade_CM;
    // Index = capacity level.
    std::vector<eng::Ref<eng::VirtualCamera>> truckUpgradeCams;
    eng::Ref<eng::VirtualCamera> unlockerCam;
    eng::Ref<eng::VirtualCamera> allMapCM;
    float transitionAfterTime = 0;
    float stayTime = 0;
    bool inTransitionAllMapCM = false;
    bool camTransitionInProgress = false;
    // Places still to show in the tour; each carries its own virtual camera.
    std::vector<eng::Ref<eng::Object>> targetesList;

    void awake() override;

    void ChangeCameraBetweenPlayerAndTruck(bool toPlayer);
    // The upgrade station's view, placed on `target`.
    void ChangeCameraToTarget(eng::Object& target);
    void RemoveCameraFromTarget();
    // Queues a place for the tour and starts the tour if it is idle.
    void StartCameraTransitionRoutine(eng::Object& target);

private:
    eng::Routine RemoveCameraFromTargetRoutine();
    eng::Routine CameraTransitionRoutine();
};

} // namespace game
