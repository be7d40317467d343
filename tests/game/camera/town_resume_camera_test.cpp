// A resumed game in the real town frames the truck the way its upgrades chose before the quit:
// the truck camera of the saved capacity level is live and followed at its own place, for every
// saved capacity and truck level, whichever of the start sequences that move the follow camera
// (the camera rig's, the game manager's, the truck's boarding) comes first.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/camera/camera_service.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/io/scene_file.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_manager.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

// Starts run in the order of the scene's objects; these move one object to the end.
enum class StartOrder { AsInTheTown, CameraRigLast, GameManagerLast };

struct Resume {
    StartOrder order;
    int level;
    int capacity;
};

void PrintTo(const Resume& r, std::ostream* os) {
    const char* names[] = {"as in the town", "camera rig last", "game manager last"};
    *os << names[static_cast<int>(r.order)] << ", truck level " << r.level << ", capacity level "
        << r.capacity;
}

class ResumedCamera : public test::TownFixture, public ::testing::WithParamInterface<Resume> {
protected:
    void loadInOrder(StartOrder order) {
        std::ifstream in(test::contentDir() / "scenes" / "town.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json town = nlohmann::json::parse(text.str());
        if (order != StartOrder::AsInTheTown) {
            const char* last = order == StartOrder::CameraRigLast ? "cameraRig" : "gameManager";
            auto& objects = town["objects"];
            auto it = std::find_if(objects.begin(), objects.end(),
                                   [&](const nlohmann::json& o) { return o.value("id", "") == last; });
            ASSERT_NE(it, objects.end()) << "no " << last << " in the town";
            nlohmann::json moved = *it;
            objects.erase(it);
            objects.push_back(moved);
        }
        eng::SceneListResult list = eng::loadSceneList(test::contentDir() / "scenes.json");
        ASSERT_TRUE(list.list) << list.error;
        engine.registerScene(1, "Town", [json = town.dump(), settings = list.list->settings](eng::Scene& s) {
            return eng::loadScene(s, json, settings, "town.json");
        });
        loadTown();
    }
};

TEST_P(ResumedCamera, FramesTheTruckAsTheUpgradesChose) {
    const Resume r = GetParam();
    store.setInt("Level", r.level);
    store.setInt("Capacity", r.capacity);
    loadInOrder(r.order);
    ASSERT_EQ(GameManager::instance->capacityUpgradeIndex, r.capacity);
    ASSERT_EQ(GameManager::instance->levelUpgradeIndex, r.level);

    // Where the town places each capacity level's camera, seen from the truck's start; with no
    // capacity bought the first one, at the follow camera's own framing for small trucks.
    const eng::Vec3 framing[] = {{9, 23, -18}, {9, 25.5f, -18}, {9, 28, -18}, {11, 31, -23}};
    const int camera = std::max(r.capacity, 0);
    CinemachineController& director = *CinemachineController::instance;
    CameraController& follow = *director.cameraController;
    eng::VirtualCamera& chosen = *director.truckUpgradeCams[static_cast<std::size_t>(camera)];
    for (const char* when : {"at the first frame", "a second later"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(director.truckCam.get(), &chosen);
        EXPECT_EQ(engine.service<eng::CameraService>().pickLive(), &chosen);
        EXPECT_EQ(follow.targetCamera.get(), &chosen.object());
        const eng::Vec3 truck = TruckController::instance->transform().position();
        const eng::Vec3 at = chosen.transform().position();
        EXPECT_LT(glm::distance(at - truck, framing[camera]), 1e-3f)
            << "the camera sits at " << at.x - truck.x << ", " << at.y - truck.y << ", " << at.z - truck.z
            << " from the truck";
        EXPECT_LT(glm::distance(follow.offset, at - follow.target->transform().position()), 1e-3f)
            << "and is still moving";
        runner.stepSeconds(1);
    }
}

std::vector<Resume> everySave() {
    std::vector<Resume> out;
    for (StartOrder order : {StartOrder::AsInTheTown, StartOrder::CameraRigLast, StartOrder::GameManagerLast})
        for (int level = -1; level <= 2; ++level)
            for (int capacity = -1; capacity <= 3; ++capacity)
                out.push_back({order, level, capacity});
    return out;
}
INSTANTIATE_TEST_SUITE_P(EverySave, ResumedCamera, ::testing::ValuesIn(everySave()));

} // namespace
} // namespace game
