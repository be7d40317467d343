// Feeds damaged save files to the store's open-and-read path: whatever the bytes, opening
// must end in a working store (the file moved aside when it is damaged) or nothing with an
// error, every read must give a value of its kind or the default, and a write must either
// work or fail cleanly. Never a crash, a leak or a sanitizer report.
//
// The input is the whole save.db; a leading byte 'W' instead splits the rest in two at the
// first "\n--wal--\n", the second half becoming the write-ahead log beside it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/open_store.h"
#include "engine/store/sqlite_store.h"

using namespace eng;

namespace {
std::filesystem::path gFolder;

void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::setStderrEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "scrap-store-fuzz-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) gFolder = made;
    if (gFolder.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, ec))
        std::filesystem::remove_all(entry.path(), ec);

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = gFolder / kSaveFileName;
    if (!bytes.empty() && bytes.front() == 'W') {
        const std::string_view rest = bytes.substr(1);
        const std::size_t cut = rest.find("\n--wal--\n");
        writeFile(file, rest.substr(0, cut));
        if (cut != std::string_view::npos) writeFile(file.string() + "-wal", rest.substr(cut + 9));
    } else {
        writeFile(file, bytes);
    }

    std::unique_ptr<KeyValueStore> store = openSaveStore(gFolder);
    if (!store) std::abort(); // the game always gets a store, in memory at worst
    for (const char* key :
         {"playerMoneyAmount", "truckMoveSpeed", "Speed", "levelIndex", "moneyLedgerCount"}) {
        (void)store->getInt(key, 1);
        (void)store->getFloat(key, 1.0f);
        (void)store->getString(key, "x");
    }
    if (auto* sqlite = dynamic_cast<SqliteStore*>(store.get())) {
        for (const StoreEntry& e : sqlite->entries())
            (void)store->get(e.first);
    }
    // A commit that reports success reads back.
    if (store->setAll({{"playerMoneyAmount", StoreValue(5)}, {"moneyLedger0", StoreValue(5)}}) &&
        (store->getInt("playerMoneyAmount", 0) != 5 || store->getInt("moneyLedger0", 0) != 5))
        std::abort();
    store.reset();
    return 0;
}
