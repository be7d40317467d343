/*
 * Calls the eight module register functions in turn, with a function-local static flag that makes
 * repeated calls return at once.
 */
#include "engine/types/engine_types.h"

#include "engine/anim/anim_types.h"
#include "engine/camera/camera_types.h"
#include "engine/device/scene/audio_source.h"
#include "engine/fx/fx_types.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/volume.h"
#include "engine/render/scene/render_components.h"
#include "engine/ui/ui_types.h"

namespace eng {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before the modules run, so a nested call would return here.
    done = true;
    registerPhysicsTypes();
    registerNavTypes();
    registerCameraTypes();
    registerAnimTypes();
    registerFxTypes();
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
}

} // namespace eng
