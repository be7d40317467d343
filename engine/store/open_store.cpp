/*
 * Derives the save folder from the environment and opens a store in a given folder. Opening checks
 * the folder first, then the file, and each check that fails logs its cause and returns an empty
 * memory store instead of an error. A save that opens but refuses writes is the one case where the
 * memory store starts out filled.
 */
#include "engine/store/open_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    // With "data" and "/home/p" the first value is skipped as relative, giving
    // "/home/p/.local/share/scraptown".
    if (!home.empty() && home.front() == '/') return std::filesystem::path(home) / ".local/share/scraptown";
    return {};
}

std::filesystem::path defaultSaveFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string_view homeView = home ? home : "";
    // Only an unset or empty HOME asks the user database; a relative one goes on as it is and is
    // ignored by saveFolderFor.
    if (homeView.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            return saveFolderFor(xdg ? xdg : "", pw->pw_dir);
    }
    return saveFolderFor(xdg ? xdg : "", homeView);
}

std::unique_ptr<KeyValueStore> openSaveStore(const std::filesystem::path& folder, SaveKeeping* keeping) {
    SaveKeeping ignored;
    SaveKeeping& kept = keeping ? *keeping : ignored;
    // Set before the first early return, so each fallback below reports NotKept without saying so
    // itself.
    kept = SaveKeeping::NotKept;
    if (folder.empty()) {
        log::error("store: no save folder (no home folder found); progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log::error("store: can't create save folder \"" + folder.string() + "\": " + ec.message() +
                   "; progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    // A folder we may not look into hides any save it holds: starting fresh there would read as
    // lost progress, so it is named for what it is rather than taken for read-only.
    if (::access(folder.c_str(), R_OK | X_OK) != 0) {
        log::error("store: cannot read save folder \"" + folder.string() + "\" (" + std::strerror(errno) +
                   "); any saved progress there is not loaded, and progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    const std::filesystem::path file = folder / kSaveFileName;
    // Write access matters here only when there is no save yet: an existing one in a read-only
    // folder goes on to SqliteStore::open, which can still load it.
    if (!std::filesystem::exists(file, ec) && ::access(folder.c_str(), W_OK) != 0) {
        log::error("store: save folder \"" + folder.string() + "\" is read-only (" + std::strerror(errno) +
                   "); progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    auto store = SqliteStore::open(file);
    if (!store) {
        log::error("store: progress of this run won't be kept");
        return std::make_unique<MemoryStore>();
    }
    if (!store->readOnly()) {
        kept = SaveKeeping::Kept;
        return store;
    }
    kept = SaveKeeping::ReadOnly;
    // The saved progress still loads; this run's goes to memory only.
    auto memory = std::make_unique<MemoryStore>();
    // The entries must be copied now, since the SQLite store closes when this function returns.
    memory->setAll(store->entries());
    log::error("store: save file \"" + store->path().string() +
               "\" is read-only (the file, its folder or the disk); the saved progress is loaded, but "
               "progress of this run won't be kept");
    return memory;
}

} // namespace eng
