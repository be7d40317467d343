#pragma once
// The scene list (content/scenes.json): which scene file each build index loads, the
// names of the 32 layers and the tags scene files may use.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"

namespace eng {

struct SceneEntry {
    int buildIndex = 0;
    std::string name;
    std::filesystem::path file; // resolved against the folder of the scene list
};

struct SceneList {
    std::vector<SceneEntry> scenes;
    SceneSettings settings;
    const SceneEntry* find(int buildIndex) const;
};

struct SceneListResult {
    std::optional<SceneList> list; // empty when the file is faulty
    std::string error;
};

SceneListResult loadSceneList(const std::filesystem::path& path);

// Registers one builder per listed scene (each reads its file when the scene loads) and
// hands the list to the engine's SceneCatalog.
void registerScenes(Engine& engine, const SceneList& list);

// The scene list of a running engine, for code that looks layers up by name
// (`engine.service<SceneCatalog>().layer("DestroyedCarParts")`).
class SceneCatalog : public Service {
public:
    explicit SceneCatalog(Engine&) {}
    void setList(SceneList list) { list_ = std::move(list); }
    const SceneList& list() const { return list_; }
    const SceneSettings& settings() const { return list_.settings; }
    std::optional<int> layer(std::string_view name) const { return list_.settings.layers.find(name); }

private:
    SceneList list_;
};

} // namespace eng
