#pragma once
// Moves the truck camera after whatever is followed (the truck, its body or the character)
// each physics step, at an offset that depends on the truck's capacity level.

#include "engine/camera/camera_brain.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CameraController final : public eng::Cloneable<CameraController, eng::Behaviour> {
public:
    bool followWithcode = false;
    eng::Ref<eng::Object> targetCamera; // the truck camera's object
    bool firstTargetIsPlayer = false;
    eng::Ref<eng::CameraBrain> mainCam;
    bool onlyHorizontal = false;
    float followSpeed = 0; // per second
    eng::Vec3 offset{0};   // camera position minus target position
    eng::Ref<eng::Object> target;
    eng::Vec3 playerOffsetOfCM{0};
    eng::Vec3 truckOffsetOfCM{0};

    void start() override;
    void fixedUpdate() override;

    void SetTargetChar(eng::Object& _target, bool targetIsPlayer);

private:
    // The truck camera's place relative to the truck, as it stands now.
    void takeFraming();
    bool framed_ = false;
};

} // namespace game
