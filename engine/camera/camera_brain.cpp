/*
 * Drives the object's transform from the virtual camera that the camera service picks. Each step
 * prepares the cameras, notices a change of live camera, starts or advances a blend and applies
 * the resulting pose. pose_ keeps the last result, so a new blend can start from what was on view.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera_service.h"
#include "engine/scene/engine.h"

namespace eng {

float easeBlend(BlendStyle style, float t) {
    t = clamp01(t);
    switch (style) {
    case BlendStyle::Cut:
        return 1;
    case BlendStyle::Linear:
        return t;
    case BlendStyle::EaseInOut:
        // Starts and ends with zero slope: 0.25 gives 0.15625 and 0.5 gives 0.5.
        return t * t * (3 - 2 * t);
    }
    return t;
}

float CameraBrain::blendProgress() const {
    if (!blending_) return 1;
    // A zero blend time counts as finished and avoids the division.
    return blend_.time > 0 ? clamp01(elapsed_ / blend_.time) : 1;
}

void CameraBrain::step(float deltaTime) {
    auto& cameras = engine().service<CameraService>();
    bool fixed = engine().time().inFixedStep;
    cameras.prepare(deltaTime, fixed);

    VirtualCamera* best = cameras.pickLive();
    if (best != live_.get()) {
        // The first camera ever picked cuts, as there is no earlier view to blend from.
        bool canBlend = hadLive_ && best && defaultBlend.style != BlendStyle::Cut && defaultBlend.time > 0;
        if (canBlend) {
            // Mid-blend the current mix freezes and becomes the starting view.
            if (blending_ || !live_ || !live_->isActiveAndEnabled()) {
                from_ = nullptr;
                fromPose_ = pose_;
            } else {
                // The old camera is followed during the blend, so its motion still shows.
                from_ = live_;
                fromPose_ = live_->pose();
            }
            blend_ = defaultBlend;
            // Time is added only from the next step on, so the blend's first step shows the
            // starting view.
            elapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
        }
        live_ = best;
        if (best) hadLive_ = true;
    } else if (blending_) {
        elapsed_ += deltaTime;
    }

    VirtualCamera* live = live_.get();
    if (!live) return; // nothing to show: the camera stays where it is
    CameraPose target = live->pose();
    if (blending_) {
        // If the old camera is disabled mid-blend, its last pose stays as the start.
        if (VirtualCamera* from = from_.get(); from && from->isActiveAndEnabled()) fromPose_ = from->pose();
        float t = blendProgress();
        if (t >= 1) {
            blending_ = false;
            from_ = nullptr;
            pose_ = target;
        } else {
            pose_ = blend(fromPose_, target, easeBlend(blend_.style, t));
        }
    } else {
        pose_ = target;
    }
    apply();
}

void CameraBrain::apply() {
    transform().setPosition(pose_.position);
    transform().setRotation(pose_.rotation);
}

void CameraBrain::onEnable() {
    // Seeds the pose from the transform but keeps the field of view, which the transform lacks.
    pose_ = {transform().position(), transform().rotation(), pose_.fieldOfView};
    engine().service<CameraService>().add(*this);
}

void CameraBrain::onDisable() {
    if (auto* cameras = engine().findService<CameraService>()) cameras->remove(*this);
}

void CameraBrain::lateUpdate() {
    if (updateMode != BrainUpdate::LateUpdate) return;
    step(ignoreTimeScale ? time().unscaledDeltaTime : time().deltaTime);
}

CameraBrain* mainCamera(Engine& engine) {
    auto* cameras = engine.findService<CameraService>();
    return cameras ? cameras->mainBrain() : nullptr;
}

Vec3 mainCameraForward(Engine& engine) {
    CameraBrain* brain = mainCamera(engine);
    // Without a main camera, directions fall back to the fixed axis.
    return brain ? brain->transform().forward() : kForward;
}

Vec3 mainCameraRight(Engine& engine) {
    CameraBrain* brain = mainCamera(engine);
    return brain ? brain->transform().right() : kRight;
}

} // namespace eng
