/*
 * Builds a camera's view from its object's transform, look-at target and noise, and moves that
 * object after its follow target. The view is computed afresh on each call, so following must run
 * first for the view to include the move. Stamps come from the camera service.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_noise.h"
#include "engine/camera/camera_service.h"
#include "engine/core/det_math.h"
#include "engine/scene/engine.h"

namespace eng {

void VirtualCamera::setPriority(int priority) {
    // Setting the same priority keeps the old stamp, so tie order is unchanged.
    if (priority == priority_) return;
    priority_ = priority;
    stamp_ = engine().service<CameraService>().nextStamp();
}

CameraNoise* VirtualCamera::noise() const {
    return object().getComponent<CameraNoise>();
}

CameraPose VirtualCamera::pose() const {
    const Transform& t = transform();
    CameraPose p{t.position(), t.rotation(), fieldOfView};
    if (Object* target = lookAt.get()) {
        Vec3 towards = target->transform().position() - p.position;
        // A target within about 1e-6 of the camera gives no usable direction, so the object's
        // rotation stays.
        if (glm::dot(towards, towards) > 1e-12f) p.rotation = lookRotation(towards);
    }
    if (CameraNoise* n = noise(); n && n->enabled()) p = n->apply(p);
    return p;
}

void VirtualCamera::updateFollow(float deltaTime) {
    Object* target = follow.get();
    if (!target) return;
    Vec3 goal = target->transform().position() + followOffset;
    if (followDamping <= 0) {
        transform().setPosition(goal);
    } else if (deltaTime > 0) {
        // Frame-rate independent: the same share of the gap closes per second at any step.
        float keep = dmath::exp(-deltaTime / followDamping);
        // With damping 0.5 and a 0.5 s step, keep is about 0.37, so 63% of the gap closes.
        transform().setPosition(lerp(goal, transform().position(), keep));
    }
}

void VirtualCamera::onEnable() {
    auto& cameras = engine().service<CameraService>();
    stamp_ = cameras.nextStamp();
    cameras.add(*this);
}

void VirtualCamera::onDisable() {
    if (auto* cameras = engine().findService<CameraService>()) cameras->remove(*this);
}

} // namespace eng
