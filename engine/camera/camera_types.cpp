/*
 * Ties text names to the camera enums, the blend settings and the members of the three camera
 * components. A static flag lets the work happen on the first call and makes later calls return at
 * once.
 */
#include "engine/camera/camera_types.h"

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/registry.h"

namespace eng {

void registerCameraTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = registry();
    // Names are paired with values by hand, so a new enumerator has no name here until it is added
    // to the list.
    r.addEnum<BlendStyle>(
        "BlendStyle",
        {{"Cut", BlendStyle::Cut}, {"EaseInOut", BlendStyle::EaseInOut}, {"Linear", BlendStyle::Linear}});
    r.addEnum<BrainUpdate>(
        "BrainUpdate", {{"LateUpdate", BrainUpdate::LateUpdate}, {"FixedUpdate", BrainUpdate::FixedUpdate}});
    r.addStruct<CameraBlend>("CameraBlend")
        .field("style", &CameraBlend::style)
        .field("time", &CameraBlend::time);
    // The priority field names the private member itself, reachable through the friend
    // declaration. The operation goes through `setPriority`, which also renews the tie-breaking
    // stamp when the value changes.
    r.add<VirtualCamera>("VirtualCamera")
        .field("priority", &VirtualCamera::priority_)
        .field("fieldOfView", &VirtualCamera::fieldOfView)
        .field("follow", &VirtualCamera::follow)
        .field("followOffset", &VirtualCamera::followOffset)
        .field("followDamping", &VirtualCamera::followDamping)
        .field("lookAt", &VirtualCamera::lookAt)
        .op("SetPriority", &VirtualCamera::setPriority);
    r.add<CameraNoise>("CameraNoise")
        .field("amplitudeGain", &CameraNoise::amplitudeGain)
        .field("frequencyGain", &CameraNoise::frequencyGain)
        .field("positionAmplitude", &CameraNoise::positionAmplitude)
        .field("rotationAmplitude", &CameraNoise::rotationAmplitude)
        .field("frequency", &CameraNoise::frequency)
        .field("seed", &CameraNoise::seed)
        .op("SetAmplitudeGain", &CameraNoise::setAmplitudeGain);
    // Just the settings are listed; the live camera, the running blend and the current pose are
    // runtime state.
    r.add<CameraBrain>("CameraBrain")
        .field("defaultBlend", &CameraBrain::defaultBlend)
        .field("updateMode", &CameraBrain::updateMode)
        .field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

} // namespace eng
