/*
 * Times two conditions on whatever the player currently steers: being outside the camera's view,
 * and staying put while the stick is pushed. Each look picks the truck or the character on foot,
 * tests both conditions and passes the results to one shared timer routine, which adds a hit once
 * a condition outlasts the patience. Both timers live between looks, so the clock passed in must
 * keep running forward.
 */
#include "game/autopilot/lost_watch.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/scene/engine.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "game/camera/cinemachine_controller.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/stick_steering.h"
#include "game/ui/ui_controller.h"

namespace game {

bool LostWatch::inView(eng::Engine& engine, eng::Vec3 point, float aspect, float margin) {
    const eng::CameraBrain* brain = eng::mainCamera(engine);
    // With no main camera the point counts as seen, so no hit comes of it.
    if (!brain) return true;
    const eng::CameraPose& pose = brain->pose();
    const eng::Vec3 local = glm::inverse(pose.rotation) * (point - pose.position);
    // The camera looks down its own +z.
    if (local.z <= 0.1f) return false;
    // With a 60 degree field of view and a 9:16 aspect, halfV is about 0.577 and halfH 0.325; at
    // the 0.95 margin a point 10 deep may lie about 3.1 to the side.
    const float halfV = std::tan(glm::radians(pose.fieldOfView) * 0.5f);
    const float halfH = halfV * aspect;
    return std::abs(local.y / local.z) <= halfV * margin && std::abs(local.x / local.z) <= halfH * margin;
}

void LostWatch::watch(bool bad, double& since, bool& reported, const char* what, eng::Vec3 where,
                      double seconds) {
    if (!bad) {
        since = -1;
        reported = false;
        return;
    }
    // A spell starting at 10.0 is reported on the first look past 13.0, dated 10.0, and not again
    // until a good look resets it.
    if (since < 0) since = seconds;
    if (!reported && seconds - since > kPatience) {
        reported = true;
        hits_.push_back({what, since, where});
    }
}

void LostWatch::look(eng::Engine& engine, double seconds) {
    TruckController* truck = TruckController::instance.get();
    if (!truck) return;
    // What the stick steers now; while the truck glides onto the station nothing is.
    const PlayerController* character = PlayerController::instance.get();
    const bool onFoot = !truck->controllingByPlayer && character && character->object().activeInHierarchy();
    const eng::Vec3 at = onFoot ? character->transform().position() : truck->transform().position();

    const eng::Vec2 screen = engine.service<eng::UiSystem>().screenSize();
    const float aspect = screen.y > 0 ? screen.x / screen.y : 9.0f / 16.0f;
    // The tours of a new district show somewhere else on purpose.
    const CinemachineController* director = CinemachineController::instance.get();
    const bool touring = director && director->camTransitionInProgress;
    // A tour counts as a good look, so it also clears a spell already running.
    watch(!touring && !inView(engine, at + eng::Vec3(0, 1, 0), aspect), outSince_, outReported_,
          "out of view", at, seconds);

    const UIController* ui = UIController::instance.get();
    const eng::UiJoystick* stick = ui && ui->inGamePanel ? ui->inGamePanel->joystick.get() : nullptr;
    bool pushed = stick && stick->held() && std::hypot(stick->horizontal(), stick->vertical()) > 0.5f &&
                  (onFoot || truck->controllingByPlayer);
    // At the town's edge the truck stops on purpose: a nose over no ground is the edge, not a
    // stick that does nothing.
    const TruckMovement* movement = truck->truckMovement.get();
    const bool atEdge = !onFoot && movement && movement->forwardChecker &&
                        !groundAhead(engine, movement->forwardChecker.get(), movement->groundLayer);
    pushed = pushed && !atEdge;
    // The anchor moves only after more than 0.3 of travel, so a slow creep still restarts the
    // timer.
    if (!pushed || glm::length(at - stillFrom_) > 0.3f) {
        stillFrom_ = at;
        watch(false, stillSince_, stillReported_, "not moving", at, seconds);
        if (pushed) stillSince_ = seconds; // counting from here
    } else {
        watch(true, stillSince_, stillReported_, "not moving", at, seconds);
    }
}

} // namespace game
