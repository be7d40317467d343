/*
 * Steers the wheels, sizes the magnet, stacks bags, plays the body's scale pulses, shows the
 * full-truck alert and switches the camera with the capacity level. awake publishes the truck
 * through instance, and start then boards the player; update does the per-frame work from the
 * joystick and the game manager. The pulses all scale the same mesh, each step starting the next
 * when it completes. Slower effects run as routines on the truck.
 */
#include "game/truck/truck_controller.h"

#include <algorithm>
#include <string>

#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/physics/volume.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/traffic/garbage.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/text_popup.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"

namespace game {

// Set in awake, so another component should not count on it before then. Being a handle, it can be
// tested for a truck that is gone, as UbaniCleaner does.
eng::Ref<TruckController> TruckController::instance;

namespace {
constexpr float kWheelSteerDegrees = 30;
} // namespace

void TruckController::awake() {
    instance = eng::Ref<TruckController>(this);
}

void TruckController::start() {
    // Every game begins with the player driving.
    GetInTruck();
}

// The steering angle is set outright, not added, so it cannot drift: a steer of 0.5 puts each
// wheel at 15 degrees, with its other two angles kept.
void TruckController::update() {
    const float steer = UIController::instance->inGamePanel->joystick->horizontal();
    for (const eng::Ref<eng::Object>& wheel : wheels) {
        eng::Transform& t = wheel->transform();
        const eng::Vec3 angles = t.localEulerAngles();
        t.setLocalEulerAngles(eng::Vec3(angles.x, steer * kWheelSteerDegrees, angles.z));
    }
    // Copied each frame, so a change of magnetRange takes effect at the next update.
    magnet->setRadius(GameManager::instance->magnetRange);
    if (controllingByPlayer) sweepGarbageAround(object(), kTruckSweepRadius, sweepScratch_);
}

// Turns a pickup's index, counted from 0, into a position local to the pile. In a grid 3 wide and
// 2 high under xyz, index 7 gives ix 1, iy 0 and iz 1. The last axis to fill is not wrapped, so
// pickups beyond the grid's capacity go on past its end instead of overlapping earlier ones.
eng::Vec3 TruckController::GetSlotPosition(int pickupOrder) const {
    // A grid with an empty axis has no slots; treat such an axis as one slot wide rather
    // than divide by zero.
    const int nx = std::max(1, stackerDimentions.x);
    const int ny = std::max(1, stackerDimentions.y);
    const int nz = std::max(1, stackerDimentions.z);
    const eng::Vec3 s = slotDimentions;
    const int i = pickupOrder;

    int ix = 0, iy = 0, iz = 0;
    switch (stackOrder) {
    case StackOrder::xyz:
        ix = i % nx;
        iy = (i / nx) % ny;
        iz = i / (nx * ny);
        break;
    case StackOrder::xzy:
        ix = i % nx;
        iz = (i / nx) % nz;
        iy = i / (nx * nz);
        break;
    }
    // x is centred on the pile: three slots of width 2 lie at -2, 0 and 2. y and z start half a
    // slot in, so the first layer rests on the floor of the pile.
    return eng::Vec3(static_cast<float>(ix) * s.x - (s.x * static_cast<float>(nx) * 0.5f - s.x * 0.5f),
                     s.y * 0.5f + static_cast<float>(iy) * s.y, s.z * 0.5f + static_cast<float>(iz) * s.z);
}

// Slots follow child order, so when a bag leaves the pile, the ones after it move up a slot at the
// next call.
void TruckController::ArrangePickups() {
    eng::Transform& pile = plasticBagsOnTruck->transform();
    for (int k = 0; k < pile.childCount(); ++k)
        pile.child(k).setLocalPosition(GetSlotPosition(k));
}

// bagsPutted stays false for the length of the run, about 0.4 seconds. The second ArrangePickups
// lays out again whatever joined or left the pile during the first wait.
eng::Routine TruckController::PutBagsOnTruck(bool /*active*/) {
    bagsPutted = false;
    eng::Object& bag =
        scene().instantiate(*GameController::instance->garbagePrtefab, &bagsSpawnPoint->transform());
    GameManager::instance->hapticManager.PlayHaptic("Car Stacking");
    bag.transform().setParent(&plasticBagsOnTruck->transform(), true);
    TruckScaler();
    ArrangePickups();
    co_await eng::WaitRealSeconds{0.2f};

    ArrangePickups();
    co_await eng::EndOfFrame{};

    co_await eng::WaitRealSeconds{0.2f};
    bagsPutted = true;
}

// The pulses chain through completion callbacks; they hold a handle to the truck, so a
// truck removed mid-pulse simply ends the chain.

void TruckController::TruckScaler() {
    // With full motion the body goes to 0.95, then 1.1, then back to 1 in half a second. The
    // closing 1.0 is not passed through pulse, so the body returns to its true size under reduced
    // motion too.
    eng::tween::scale(*mesh, ReducedMotion::of(engine()).pulse(0.95f), 0.1f)
        .onComplete([self = eng::Ref<TruckController>(this)] {
            if (self) self->ScalingForBags();
        });
}

void TruckController::ScalingForBags() {
    eng::Ref<eng::Object> body = mesh;
    eng::tween::scale(*body, ReducedMotion::of(engine()).pulse(1.1f), 0.2f).onComplete([body] {
        if (body) eng::tween::scale(*body, 1.0f, 0.2f);
    });
}

void TruckController::ScalingWhenPlayerGetsInOutTruck() {
    eng::Ref<eng::Object> body = mesh;
    eng::tween::scale(*body, ReducedMotion::of(engine()).pulse(1.2f), 0.2f).onComplete([body] {
        if (body) eng::tween::scale(*body, 1.0f, 0.3f);
    });
}

// The stronger pulse for getting in and out: 0.6, then 1.2, then 1 over 0.6 seconds.
void TruckController::BoardingPulse() {
    eng::tween::scale(*mesh, ReducedMotion::of(engine()).pulse(0.6f), 0.1f)
        .onComplete([self = eng::Ref<TruckController>(this)] {
            if (self) self->ScalingWhenPlayerGetsInOutTruck();
        });
}

void TruckController::SpawnRandTextPopup(const std::string& text) {
    // Left where it appeared while the truck drives on.
    spawnTextPopup(*randTextPopUpPrefab, *randTextPopUpPoint, text);
}

// The box being visible is itself the guard: repeated calls from the magnet neither start a second
// routine nor prolong the alert.
void TruckController::ShowFullText() {
    if (alertBox->activeInHierarchy()) return;
    alertBox->setActive(true);
    eng::startRoutine(*this, AlertBoxFlashRoutine());
}

eng::Routine TruckController::AlertBoxFlashRoutine() {
    co_await eng::WaitRealSeconds{1.0f};
    alertBox->setActive(false);
}

// The part may be removed during the wait, so the handle is tested again before the tween and
// before the destroy.
eng::Routine TruckController::PartsGoDown(eng::Ref<eng::Object> part) {
    co_await eng::WaitRealSeconds{3.0f};
    if (!part) co_return;
    eng::tween::moveY(*part, -3.0f, 1.0f).onComplete([part] {
        if (part) part->scene().destroy(*part);
    });
}

// The truck is put back well below the 0.3 threshold, so the next wait does not fire at once; x
// and z are kept.
eng::Routine TruckController::HeightChecker() {
    for (;;) {
        co_await eng::WaitUntil{[this] { return transform().position().y > 0.3f; }};
        eng::Vec3 p = transform().position();
        transform().setPosition(eng::Vec3(p.x, 0.08f, p.z));
    }
}

void TruckController::ChangeCameraByIndex() {
    if (!GameManager::instance || !CinemachineController::instance) return; // the town is being taken down
    const int index = GameManager::instance->capacityUpgradeIndex;
    // Every early return comes before any priority changes, so the current camera stays in charge.
    if (index < 0) return;
    CinemachineController& director = *CinemachineController::instance;
    if (index >= static_cast<int>(director.truckUpgradeCams.size()) || !director.truckUpgradeCams[index]) {
        eng::log::error("truckUpgradeCams has no camera for capacity level " + std::to_string(index));
        return;
    }

    for (const eng::Ref<eng::VirtualCamera>& camera : director.truckUpgradeCams)
        if (camera) camera->setPriority(0);
    // truckCam may be a camera outside the upgrade list, so it is lowered separately. With the
    // others at 0, the chosen one at 1 outranks them.
    if (director.truckCam) director.truckCam->setPriority(0);

    director.truckCam = director.truckUpgradeCams[index];
    director.truckCam->setPriority(1);
    director.activeCam = director.truckCam;

    CameraController& follow = *director.cameraController;
    follow.targetCamera = eng::Ref<eng::Object>(&director.truckCam->object());
    // The offset is taken from the new camera's own placing, so following keeps its framing: a
    // camera at (0, 12, -8) and a target at (0, 2, 0) give (0, 10, -8). targetCamera must be set
    // first, as it is read here.
    if (follow.target)
        follow.offset = follow.targetCamera->transform().position() - follow.target->transform().position();
}

} // namespace game
