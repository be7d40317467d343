/*
 * Registers the types, then hands one engine its scenes, device pointers, save and font choice.
 * The scene list is read before the rest because it is the one step here that reports an error, so
 * an early return leaves the devices service untouched.
 */
#include "app/boot/boot.h"

#include "app/demo/demo_mover.h"
#include "engine/render/scene/font_service.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_list.h"
#include "engine/types/engine_types.h"
#include "game/core/devices.h"
#include "game/core/save_system_manager.h"
#include "game/register.h"

namespace app {

void registerAllTypes() {
    eng::registerEngineTypes();
    game::registerGameTypes();
    registerDemoTypes();
}

std::optional<std::string> bootGame(eng::Engine& engine, const GameBoot& boot) {
    registerAllTypes();
    if (boot.sceneList) {
        eng::SceneListResult list = eng::loadSceneList(boot.sceneList);
        if (!list.list) return list.error;
        eng::registerScenes(engine, *list.list);
    }
    auto& devices = engine.service<game::Devices>();
    // These are plain overwrites, so a null in `boot` also clears what was there.
    devices.analytics = boot.analytics;
    devices.publisherKit = boot.publisherKit;
    devices.vibrator = boot.vibrator;
    devices.waitForTap = boot.waitForTap;
    game::SaveSystemManager::Bind(boot.store);
    if (boot.gameFont) eng::useGameFontForUi(engine);
    return std::nullopt;
}

} // namespace app
