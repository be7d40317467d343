/*
 * Checks how a JSON scene list is read, how its scenes are registered with an Engine, and what
 * happens when a list or scene is faulty. A list goes through loadSceneList, which yields either a
 * list or an error text, then through registerScenes, and loadSceneNow builds a scene by its
 * index. Faults in the list surface at the first step, faults inside a scene file at the last. One
 * test reads the game's own content, the others write small files to a scratch folder.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/scene/io/scene_list.h"
#include "fixture_types.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Without the variable the path is relative, so the test must then run from the source root.
fs::path sourceDir() {
    const char* root = std::getenv("SCRAP_SOURCE_DIR");
    return root ? fs::path(root) : fs::path(".");
}

// A scratch folder of scene lists and scene files, removed afterwards.
class Scratch {
public:
    // The process id keeps parallel test processes apart. Two of these alive in one process would
    // share a folder, and the first to go would delete it.
    Scratch() : dir_(fs::path(::testing::TempDir()) / ("scenelist-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    fs::path write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

private:
    fs::path dir_;
};

} // namespace

TEST(SceneList, TheGameListNamesItsScenesLayersAndTags) {
    SceneListResult r = loadSceneList(sourceDir() / "content" / "scenes.json");
    ASSERT_TRUE(r.list) << r.error;
    const SceneList& list = *r.list;
    ASSERT_NE(list.find(0), nullptr);
    ASSERT_NE(list.find(1), nullptr);
    EXPECT_TRUE(list.settings.layers.find("DestroyedCarParts"));
    EXPECT_EQ(list.settings.layers.find("Default"), 0);
    for (const char* tag :
         {"Untagged", "AiCarObstacle", "Base", "BuildingPort", "Car", "CarBack", "CarFront", "CarLeft",
          "CarRight", "Construction", "Money", "OnJump", "Ramp", "TriggerPoint", "UpgradeBuilding"})
        EXPECT_TRUE(list.settings.hasTag(tag)) << tag;

    // The game's scenes need the game's types, so only their registration is checked here.
    Engine engine;
    registerScenes(engine, list);
    EXPECT_TRUE(engine.hasScene(0));
    EXPECT_TRUE(engine.hasScene(1));
    EXPECT_EQ(engine.service<SceneCatalog>().layer("DestroyedCarParts"),
              list.settings.layers.find("DestroyedCarParts"));
}

TEST(SceneList, FaultyListsAreRefused) {
    Scratch scratch;
    scratch.write("a.json", R"({"objects": []})");
    struct Case {
        std::string json, error;
    } cases[] = {
        {R"({"scenes": [{"index": 0, "file": "a.json"}, {"index": 0, "file": "a.json"}]})",
         "list.json: scenes[1]: build index 0 is listed twice"},
        {R"({"scenes": [{"index": 0, "file": "missing.json"}]})",
         "list.json: scenes[0]: no scene file at " +
             (fs::path(::testing::TempDir()) / ("scenelist-" + std::to_string(::getpid())) / "missing.json")
                 .string()},
        {R"({"scenes": [{"file": "a.json"}]})", "list.json: scenes[0]: a scene needs an \"index\""},
        {R"({"layers": ["Default", "Car", "Car"]})", "list.json: layers[2]: layer 'Car' is named twice"},
        {R"({"tags": ["Car", "Car"]})", "list.json: tags[1]: tag 'Car' is listed twice"},
        {R"({"scene": []})", "list.json: unknown key 'scene'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case overwrites the same list.json, which is why every expected error starts with
        // that name.
        SceneListResult r = loadSceneList(scratch.write("list.json", c.json));
        EXPECT_FALSE(r.list);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(SceneList, AFaultySceneFailsItsLoadAndLeavesNothing) {
    fixture::registerTypes();
    Scratch scratch;
    scratch.write("good.json", R"({"objects": [{"name": "Good", "components": [{"type": "Gadget"}]}]})");
    scratch.write(
        "bad.json",
        R"({"objects": [{"name": "Half"}, {"name": "Town", "components": [{"type": "Gadget", "fields": {"count": "three"}}]}]})");
    SceneListResult r = loadSceneList(scratch.write(
        "list.json", R"({"scenes": [{"index": 0, "file": "good.json"}, {"index": 1, "file": "bad.json"}]})"));
    ASSERT_TRUE(r.list) << r.error;
    Engine engine;
    registerScenes(engine, *r.list);
    // A load returns an optional error, so an empty result means success.
    ASSERT_FALSE(engine.loadSceneNow(0));
    // The list gives no name for the scene; it comes from good.json without its extension.
    EXPECT_EQ(engine.activeSceneName(), "good");
    EXPECT_EQ(engine.scene().objectCount(), 1u);
    auto err = engine.loadSceneNow(1);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "bad.json: Town: Gadget.count: expected int, got \"three\"");
    // Half was built before Town failed, yet it is gone, and so is Good from the scene before.
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}
