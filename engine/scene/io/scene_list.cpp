/*
 * Reads the scene list from JSON into settings and scene entries, then registers those scenes with
 * the engine. Parsing stops at the first fault by throwing, and the loading function turns the
 * exception into the result's error text. Registration gives the engine one callback per entry, so
 * a scene file's content is read only when its callback runs; parsing merely checks that the file
 * exists.
 */
#include "engine/scene/io/scene_list.h"

#include <set>

#include "engine/core/file_read.h"
#include "engine/scene/io/json_text.h"
#include "engine/scene/io/loader.h"

namespace eng {

using sceneio::describeJson;
using sceneio::Fault;
using sceneio::Json;

// Returns null when no scene has the index. The pointer leads into the list itself, so it must not
// outlive it. Parsing also calls this on the half-filled list to spot duplicates.
const SceneEntry* SceneList::find(int buildIndex) const {
    for (const SceneEntry& e : scenes)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

namespace {

SceneList parseList(const Json& doc, const std::filesystem::path& dir, const std::string& file) {
    auto at = [&](const std::string& where) { return file + ": " + where + ": "; };
    if (!doc.is_object()) throw Fault(file + ": expected an object, got " + describeJson(doc));
    SceneList list;
    list.settings.contentFolder = dir;
    // The JSON library hands out keys in sorted order, not file order, so no section may rely on
    // another having been read; with several faults, the sorted order decides which is reported.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (sceneio::isCommentKey(key)) continue;
        if (key == "layers") {
            // A name's position is its layer number, so 32 names fill layers 0 to 31.
            if (!v.is_array() || v.size() > 32)
                throw Fault(at(key) + "expected a list of at most 32 names, got " + describeJson(v));
            std::set<std::string> seen;
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string where = "layers[" + std::to_string(i) + "]";
                if (!v[i].is_string())
                    throw Fault(at(where) + "expected a layer name, got " + describeJson(v[i]));
                const std::string& name = v[i].get_ref<const std::string&>();
                // Skipped before the duplicate test, so several layers may stay unnamed, and the
                // position still counts: ["Ground", "", "Water"] names layers 0 and 2.
                if (name.empty()) continue; // an unnamed layer
                if (!seen.insert(name).second) throw Fault(at(where) + "layer '" + name + "' is named twice");
                list.settings.layers.set(static_cast<int>(i), name);
            }
        } else if (key == "tags") {
            if (!v.is_array()) throw Fault(at(key) + "expected a list of tag names, got " + describeJson(v));
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string where = "tags[" + std::to_string(i) + "]";
                if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty())
                    throw Fault(at(where) + "expected a tag name, got " + describeJson(v[i]));
                const std::string& tag = v[i].get_ref<const std::string&>();
                // "Untagged" counts as a known tag from the start, so listing it is allowed but
                // adds nothing. With ["Untagged", "Enemy", "Enemy"], the first is passed over, the
                // second is added and the third is a fault.
                if (list.settings.hasTag(tag) && tag != "Untagged")
                    throw Fault(at(where) + "tag '" + tag + "' is listed twice");
                if (tag != "Untagged") list.settings.tags.push_back(tag);
            }
        } else if (key == "scenes") {
            if (!v.is_array()) throw Fault(at(key) + "expected a list, got " + describeJson(v));
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string where = "scenes[" + std::to_string(i) + "]";
                const Json& s = v[i];
                if (!s.is_object()) throw Fault(at(where) + "expected an object, got " + describeJson(s));
                SceneEntry entry;
                bool hasIndex = false, hasFile = false;
                for (auto f = s.begin(); f != s.end(); ++f) {
                    if (f.key() == "index") {
                        auto n = sceneio::readInt(f.value());
                        // An empty result means the value could not be read as an int. It is
                        // tested apart from the sign, because 0 is a valid index.
                        if (!n || *n < 0)
                            throw Fault(at(where) + "index: expected a build index of 0 or more, got " +
                                        describeJson(f.value()));
                        entry.buildIndex = *n;
                        hasIndex = true;
                    } else if (f.key() == "name") {
                        if (!f.value().is_string())
                            throw Fault(at(where) + "name: expected text, got " + describeJson(f.value()));
                        entry.name = f.value().get<std::string>();
                    } else if (f.key() == "file") {
                        if (!f.value().is_string() || f.value().get_ref<const std::string&>().empty())
                            throw Fault(at(where) + "file: expected a path, got " + describeJson(f.value()));
                        // Relative paths start at the list's folder; an absolute path replaces the
                        // folder, as the path operator defines.
                        entry.file = dir / f.value().get<std::string>();
                        hasFile = true;
                    } else if (!sceneio::isCommentKey(f.key())) {
                        throw Fault(at(where) + "unknown key '" + f.key() + "'");
                    }
                }
                // Tested after the loop, once every key has been seen. The flags record that a key
                // was present, which the entry's own values could not show reliably.
                if (!hasIndex) throw Fault(at(where) + "a scene needs an \"index\"");
                if (!hasFile) throw Fault(at(where) + "a scene needs a \"file\"");
                // The entry is not in the list yet, so a match is always an earlier scene.
                if (list.find(entry.buildIndex))
                    throw Fault(at(where) + "build index " + std::to_string(entry.buildIndex) +
                                " is listed twice");
                std::error_code ec;
                // With the error code, a failed file query returns false instead of throwing, so
                // it ends in the same fault as a missing file or a folder.
                if (!std::filesystem::is_regular_file(entry.file, ec))
                    throw Fault(at(where) + "no scene file at " + entry.file.string());
                // Covers both a missing name and an empty one: "levels/town.json" becomes "town".
                if (entry.name.empty()) entry.name = entry.file.stem().string();
                list.scenes.push_back(std::move(entry));
            }
        } else {
            throw Fault(file + ": unknown key '" + key + "'");
        }
    }
    return list;
}

} // namespace

SceneListResult loadSceneList(const std::filesystem::path& path) {
    std::string file = path.filename().string();
    SceneListResult result;
    FileRead<std::string> text = readFileText(path);
    if (!text) {
        result.error = file + (text.fault == FileFault::CannotOpen ? ": cannot open " : ": cannot read ") +
                       path.string();
        return result;
    }
    try {
        Json doc = Json::parse(text.bytes);
        // Assigned only when the whole list parsed, so after a fault the result holds an error and
        // no half-read list.
        result.list = parseList(doc, path.parent_path(), file);
    } catch (const Json::parse_error& e) {
        // Must come before the general handler, which would also catch parse errors but leave out
        // the file name.
        result.error = file + ": not valid JSON: " + sceneio::parseErrorText(e);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

void registerScenes(Engine& engine, const SceneList& list) {
    for (const SceneEntry& entry : list.scenes) {
        // The callback keeps its own copies of the path and settings, so it still works after the
        // list is gone. The loader only refers to the settings, and the callback's copy lasts
        // through the call.
        engine.registerScene(entry.buildIndex, entry.name,
                             [file = entry.file, settings = list.settings](Scene& scene) {
                                 return loadSceneFile(scene, file, settings);
                             });
    }
    engine.service<SceneCatalog>().setList(list);
}

} // namespace eng
