/*
 * Picks the save folder from the environment and opens a store in it. defaultSaveFolder gathers
 * the variables and saveFolderFor applies the rule to them. openSaveStore takes the resulting
 * path, where an empty one means no folder was found, and falls back to a MemoryStore at each step
 * that fails, so callers get a usable store.
 */
#include "engine/store/open_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace eng {

std::filesystem::path saveFolderFor(std::string_view xdgDataHome, std::string_view home) {
    // Relative values are to be ignored, so a stray variable can't scatter saves around.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        return std::filesystem::path(xdgDataHome) / "scraptown";
    }
    if (!home.empty() && home.front() == '/') return std::filesystem::path(home) / ".local/share/scraptown";
    return {};
}

std::filesystem::path defaultSaveFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string_view homeView = home ? home : "";
    // An unset and an empty HOME both lead to the user database; a relative HOME does not, and
    // then yields no folder unless XDG_DATA_HOME is absolute.
    if (homeView.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            return saveFolderFor(xdg ? xdg : "", pw->pw_dir);
    }
    return saveFolderFor(xdg ? xdg : "", homeView);
}

std::unique_ptr<KeyValueStore> openSaveStore(const std::filesystem::path& folder) {
    if (folder.empty()) {
        log::error("store: no save folder (no home folder found); progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    // A folder that already exists leaves ec clear, so later runs pass through here too.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log::error("store: can't create save folder \"" + folder.string() + "\": " + ec.message() +
                   "; progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    if (auto store = SqliteStore::open(folder / kSaveFileName)) return store;
    log::error("store: progress of this run won't be kept");
    return std::make_unique<MemoryStore>();
}

} // namespace eng
