#pragma once
// Where the game keeps its save, and opening the store there.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/store/store.h"

namespace eng {

inline constexpr std::string_view kSaveFileName = "save.db";

// $XDG_DATA_HOME/scraptown, or ~/.local/share/scraptown when that is unset or not an
// absolute path; empty when there is no home folder to be found either.
std::filesystem::path defaultSaveFolder();
// The same rule on given values (empty views stand for unset variables).
std::filesystem::path saveFolderFor(std::string_view xdgDataHome, std::string_view home);

// The SQLite store in `folder` (created when missing). When it can't be opened the game
// still runs on a store in memory, with an error in the log that progress won't be kept;
// one that can be read but not written is copied into that memory store first.
enum class SaveKeeping {
    Kept,     // the SQLite store in the folder
    ReadOnly, // the saved progress loaded into memory; this run's is not kept
    NotKept,  // a store in memory only: nothing of this run is kept (a full disk, no folder)
};
std::unique_ptr<KeyValueStore> openSaveStore(const std::filesystem::path& folder,
                                             SaveKeeping* keeping = nullptr);

} // namespace eng
