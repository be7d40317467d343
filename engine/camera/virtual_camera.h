#pragma once
// A virtual camera: a candidate view that the camera brain may make live. The live one is
// the active camera of highest priority; on a tie, the one whose priority changed (or that
// was enabled) last wins.

#include <cstdint>

#include "engine/camera/camera_pose.h"
#include "engine/scene/component.h"

namespace eng {

class CameraNoise;
void registerCameraTypes();

class VirtualCamera final : public Cloneable<VirtualCamera, Component> {
public:
    float fieldOfView = 60;
    // With a follow target, the camera's own object is kept at the target's position plus
    // the offset (world axes). Damping is the time, in seconds, it takes to close most of the
    // gap; 0 sticks to the target. Without a target the object stays wherever code puts it.
    Ref<Object> follow;
    Vec3 followOffset{0};
    float followDamping = 0;
    // With a look-at target the camera turns to face it; otherwise it keeps its object's rotation.
    Ref<Object> lookAt;

    int priority() const { return priority_; }
    void setPriority(int priority);
    // Raised whenever the priority changes or the camera is enabled; breaks ties.
    std::uint64_t priorityStamp() const { return stamp_; }

    // The noise component on the same object, if any.
    CameraNoise* noise() const;
    // The view this camera offers now, noise included.
    CameraPose pose() const;
    // Moves the object after its follow target.
    void updateFollow(float deltaTime);

    void onEnable() override;
    void onDisable() override;

private:
    friend void registerCameraTypes();
    int priority_ = 0;
    std::uint64_t stamp_ = 0;
};

} // namespace eng
