#pragma once
// The desktop store: one SQLite file, in WAL mode, every access a prepared statement with
// the key bound as a parameter, every write its own committed transaction.
//
// Opening checks the file. One that is not a store (not a database, someone else's
// schema, damaged pages) is renamed aside — kept for a look later — with an error in the
// log, and a fresh store starts in its place. One that can't be used at all (missing
// folder, no permission, held locked by another program) is left alone: open() logs an
// error and returns nothing.

#include <filesystem>
#include <memory>

#include "engine/store/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class StoreSync {
    // A committed write is in the operating system's hands before the call returns: it
    // survives the game being killed or crashing, not a power cut in the next moments.
    Normal,
    // Every write also waits for the disk itself.
    Full,
};

class SqliteStore : public KeyValueStore {
public:
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file,
                                             StoreSync sync = StoreSync::Normal);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Copies the write-ahead log into the database file.
    bool flush() override;

protected:
    std::optional<StoreValue> read(std::string_view key) const override;
    bool write(std::string_view key, const StoreValue& value) override;
    bool eraseAll() override;

private:
    SqliteStore(sqlite3* db, std::filesystem::path path);
    bool prepare();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    std::filesystem::path path_;
};

} // namespace eng
