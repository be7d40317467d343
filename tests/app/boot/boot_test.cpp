// The game's one set-up: what it hands the game, and a scene list that cannot be read refused
// with nothing half done.

#include <gtest/gtest.h>

#include "app/boot/boot.h"
#include "engine/core/log.h"
#include "engine/device/vibration.h"
#include "engine/scene/engine.h"
#include "engine/store/memory_store.h"
#include "game/core/devices.h"
#include "game/core/save_system_manager.h"

namespace app {
namespace {

// Takes the store back out of the save system when a test ends, also when an ASSERT returns early.
// Declared after the store and before the engine, it runs once the engine is gone and while the
// store still exists.
struct Unbind {
    ~Unbind() { game::SaveSystemManager::Bind(nullptr); }
};

TEST(BootGame, HandsTheGameItsSaveAndDevicesAndRegistersTheTownsScenes) {
    eng::MemoryStore store;
    eng::RecordingVibrator vibrator;
    Unbind unbind;
    eng::Engine engine;
    GameBoot boot;
    boot.store = &store;
    boot.vibrator = &vibrator;
    boot.waitForTap = true;
    boot.sceneList = SCRAP_SOURCE_CONTENT_DIR "/scenes.json";
    // An empty result means success; otherwise it holds the error text.
    ASSERT_EQ(bootGame(engine, boot), std::nullopt);

    EXPECT_EQ(game::SaveSystemManager::boundStore(), &store);
    const auto& devices = engine.service<game::Devices>();
    EXPECT_EQ(devices.vibrator, &vibrator);
    // The boot was given no analytics, so the game sees null.
    EXPECT_EQ(devices.analytics, nullptr);
    EXPECT_TRUE(devices.waitForTap);
    EXPECT_EQ(engine.loadSceneNow(1), std::nullopt); // the town, built from its registered types
}

TEST(BootGame, AnUnreadableSceneListIsNamedAndNothingIsBound) {
    eng::CaptureSink log;
    eng::MemoryStore store;
    eng::RecordingVibrator vibrator;
    Unbind unbind;
    // Starts from a known unbound state, so a store found below could only come from this boot.
    game::SaveSystemManager::Bind(nullptr);
    eng::Engine engine;
    GameBoot boot;
    boot.store = &store;
    boot.vibrator = &vibrator;
    boot.sceneList = "/nonexistent/scenes.json";
    const std::optional<std::string> error = bootGame(engine, boot);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/nonexistent/scenes.json"), std::string::npos) << *error;
    EXPECT_EQ(game::SaveSystemManager::boundStore(), nullptr);
    // The boot did carry a vibrator; null shows that the failed set-up handed it to nobody.
    EXPECT_EQ(engine.service<game::Devices>().vibrator, nullptr);
}

} // namespace
} // namespace app
