#pragma once
// The camera brain sits on the main camera. Each update it finds the live virtual camera,
// blends from the previous one when the live camera changes, and writes the result to its
// own object's world pose; a renderer reads that pose and `fieldOfView()`.
//
// The brain updates in the late notifications by default. Scenes whose cameras are moved in
// the physics step may set the update mode to FixedUpdate: the brain then updates after
// every physics step, once the step's behaviours and triggers have run.

#include "engine/camera/camera_pose.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/component.h"

namespace eng {

enum class BlendStyle { Cut, EaseInOut, Linear };
enum class BrainUpdate { LateUpdate, FixedUpdate };

struct CameraBlend {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 1; // seconds
};

class CameraBrain final : public Cloneable<CameraBrain, Component> {
public:
    CameraBlend defaultBlend;
    BrainUpdate updateMode = BrainUpdate::LateUpdate;
    // Blend with real time, so a paused game still finishes its blends (LateUpdate mode only).
    bool ignoreTimeScale = false;

    Ref<VirtualCamera> liveCamera() const { return live_; }
    bool isBlending() const { return blending_; }
    // Share of the running blend that has passed, before easing; 1 when not blending.
    float blendProgress() const;
    const CameraPose& pose() const { return pose_; }
    float fieldOfView() const { return pose_.fieldOfView; }

    // One brain update; the engine calls it, tests may too.
    void step(float deltaTime);

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void apply();

    Ref<VirtualCamera> live_;
    bool hadLive_ = false;
    // The view blended away from: a camera that still exists and is active keeps moving,
    // otherwise its last pose holds.
    Ref<VirtualCamera> from_;
    CameraPose fromPose_;
    bool blending_ = false;
    CameraBlend blend_;
    float elapsed_ = 0;
    CameraPose pose_;
};

class Engine;

// The main camera: the first enabled brain on an active object; null when there is none.
CameraBrain* mainCamera(Engine& engine);
// The main camera object's world forward and right (as they are, not flattened); the world
// axes when there is no main camera.
Vec3 mainCameraForward(Engine& engine);
Vec3 mainCameraRight(Engine& engine);

float easeBlend(BlendStyle style, float t);

} // namespace eng
