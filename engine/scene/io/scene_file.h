#pragma once
// Scene files: JSON descriptions of objects, components, templates and references,
// checked against the type registry and built into a scene. The format is described
// in engine/scene/io/FORMAT.md.
//
// A file is read and checked as a whole before anything is built, so a faulty file
// gives one error text naming the file, the object's path and the field, and leaves
// the scene as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/layer.h"
#include "engine/scene/scene.h"

namespace eng {

// What scene files may name besides registered types: layers, tags and asset files. All
// come from the scene list (content/scenes.json).
struct SceneSettings {
    LayerNames layers;
    std::vector<std::string> tags{"Untagged"};
    // Where asset paths (sound clips...) are found: the scene list's folder.
    std::filesystem::path contentFolder;
    bool hasTag(std::string_view tag) const;
};

// Builds the scene described by `json` into `scene`. `fileName` names the file in
// error texts. Returns the error text when the file is faulty; nothing is added then.
// When `scene` is not loading already, the loader wraps the build in a load of its own,
// so the new objects wake up before it returns.
std::optional<std::string> loadScene(Scene& scene, std::string_view json, const SceneSettings& settings,
                                     std::string_view fileName = "scene");
// The same for a file on disk; errors name the file by its file name.
std::optional<std::string> loadSceneFile(Scene& scene, const std::filesystem::path& path,
                                         const SceneSettings& settings);
// Checks a scene description without building it.
std::optional<std::string> checkScene(std::string_view json, const SceneSettings& settings,
                                      std::string_view fileName = "scene");

} // namespace eng
