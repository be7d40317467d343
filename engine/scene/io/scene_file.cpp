/*
 * Turns scene text into a checked or built scene and reports a failure as a returned text instead
 * of an exception. Each call makes its own loader, and checking and loading share the same
 * preparation, so both refuse a file for the same faults. Loading then builds inside a scene load,
 * and the disk variant only reads the text and passes it on.
 */
#include "engine/scene/io/scene_file.h"

#include <algorithm>

#include "engine/core/file_read.h"
#include "engine/scene/io/loader.h"

namespace eng {

bool SceneSettings::hasTag(std::string_view tag) const {
    return tag == "Untagged" || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

namespace {

// The three steps that read and judge the file; they never touch a scene.
void prepare(sceneio::Loader& loader, std::string_view json) {
    try {
        loader.parse(json);
        loader.expand();
        loader.check();
    } catch (const sceneio::Fault& f) {
        // The loader has to explain the fault here, while it still exists: it alone holds the
        // number as the file wrote it.
        throw sceneio::Fault(loader.explain(f));
    }
    loader.refuseStandIns();
}

} // namespace

std::optional<std::string> checkScene(std::string_view json, const SceneSettings& settings,
                                      std::string_view fileName) {
    try {
        sceneio::Loader loader(fileName, settings);
        prepare(loader, json);
    } catch (const sceneio::Fault& f) {
        return std::string(f.what());
    } catch (const std::exception& e) {
        // A fault's text is complete already; other exceptions know nothing of the file, so its
        // name goes in front.
        return std::string(fileName) + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> loadScene(Scene& scene, std::string_view json, const SceneSettings& settings,
                                     std::string_view fileName) {
    try {
        sceneio::Loader loader(fileName, settings);
        prepare(loader, json);
        // Objects made while loading wait for finishLoading to wake up; a build that fails
        // after all (an exception in a component's constructor) is dropped whole.
        bool ownLoad = !scene.loading();
        std::vector<Transform*> keep;
        if (ownLoad) {
            // Taken before the build adds roots, so that a failed build can be dropped while these
            // stay.
            keep = scene.roots();
            scene.beginLoading();
        }
        try {
            loader.build(scene);
        } catch (...) {
            if (ownLoad) scene.finishLoadingDiscarded(keep);
            throw;
        }
        if (ownLoad) scene.finishLoading();
    } catch (const sceneio::Fault& f) {
        return std::string(f.what());
    } catch (const std::exception& e) {
        return std::string(fileName) + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> loadSceneFile(Scene& scene, const std::filesystem::path& path,
                                         const SceneSettings& settings) {
    std::string name = path.filename().string();
    FileRead<std::string> text = readFileText(path);
    if (text.fault == FileFault::CannotOpen) return name + ": cannot open " + path.string();
    if (!text) return name + ": cannot read " + path.string();
    return loadScene(scene, text.bytes, settings, name);
}

} // namespace eng
