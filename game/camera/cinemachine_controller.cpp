/*
 * Switches views by raising and lowering camera priorities, and runs the queued tour of places.
 * Driving, walking and the upgrade view are set directly by calls, while the tour is a single
 * routine that works through targetesList. camTransitionInProgress keeps a second tour from
 * starting beside the first.
 */
#include "game/camera/cinemachine_controller.h"

#include "engine/routine/routine.h"
#include "game/core/reduced_motion.h"

namespace game {

eng::Ref<CinemachineController> CinemachineController::instance;

namespace {
void setPriority(const eng::Ref<eng::VirtualCamera>& camera, int priority) {
    if (camera) camera->setPriority(priority);
}
} // namespace

void CinemachineController::awake() {
    instance = eng::Ref<CinemachineController>(this);
}

void CinemachineController::ChangeCameraBetweenPlayerAndTruck(bool toPlayer) {
    activeIsPlayer = toPlayer;
    if (toPlayer) {
        setPriority(playerCam, 1);
        setPriority(truckCam, 0);
    } else {
        setPriority(playerCam, 0);
        setPriority(truckCam, 1);
        activeCam = truckCam;
    }
}

// Copies the target's pose once, so the view does not follow a target that moves later. Both the
// player and truck cameras drop to 0, leaving the upgrade camera ahead of them.
void CinemachineController::ChangeCameraToTarget(eng::Object& target) {
    eng::Transform& view = truckUpgrade_CM->transform();
    view.setPosition(target.transform().position());
    view.setRotation(target.transform().rotation());
    setPriority(playerCam, 0);
    setPriority(truckCam, 0);
    setPriority(truckUpgrade_CM, 1);
}

void CinemachineController::RemoveCameraFromTarget() {
    eng::startRoutine(*this, RemoveCameraFromTargetRoutine());
}

// The upgrade view holds for another half second of real time, and the view then goes to the truck
// camera.
eng::Routine CinemachineController::RemoveCameraFromTargetRoutine() {
    co_await eng::WaitRealSeconds{0.5f};
    setPriority(truckCam, 1);
    setPriority(truckUpgrade_CM, 0);
}

void CinemachineController::StartCameraTransitionRoutine(eng::Object& target) {
    targetesList.emplace_back(&target);
    if (camTransitionInProgress) return; // the running tour will reach it
    camTransitionInProgress = true;
    eng::startRoutine(*this, CameraTransitionRoutine());
}

eng::Routine CinemachineController::CameraTransitionRoutine() {
    // With reduced motion the tour cuts to each place and back, and holds shorter.
    const ReducedMotion::TourCut cut(engine());
    const ReducedMotion& motion = ReducedMotion::of(engine());
    for (;;) {
        // A place removed while it waited in the queue has nothing left to show.
        while (!targetesList.empty() && !targetesList.front())
            targetesList.erase(targetesList.begin());
        if (targetesList.empty()) {
            // Cleared before the routine ends; left set, it would make every later request only
            // queue up and never start a tour.
            camTransitionInProgress = false;
            co_return;
        }
        // The place stays at the front of the list while it is shown and is erased only after the
        // wait. New places go to the back, so the front is still this one.
        eng::Ref<eng::Object> place = targetesList.front();
        eng::Ref<eng::VirtualCamera> placeCam(place->getComponent<eng::VirtualCamera>());
        unlockerCam->transform().setPosition(place->transform().position());
        unlockerCam->transform().setRotation(place->transform().rotation());
        setPriority(playerCam, 0);
        setPriority(placeCam, 1);

        co_await eng::WaitRealSeconds{motion.tourSeconds(transitionSeconds)};

        setPriority(truckCam, 1);
        setPriority(placeCam, 0);
        if (!targetesList.empty()) targetesList.erase(targetesList.begin());

        // The flag is still set during this pause, so a place queued now is picked up by the next
        // pass of the loop.
        co_await eng::WaitRealSeconds{motion.tourSeconds(1.0f)};
    }
}

} // namespace game
