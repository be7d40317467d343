#pragma once
// The desktop store: one SQLite file, in WAL mode, every access a prepared statement with
// the key bound as a parameter, every write its own committed transaction.
//
// Opening checks the file. One that is not a store (not a database, someone else's
// schema, damaged pages) is renamed aside — kept for a look later — with an error in the
// log, and a fresh store starts in its place. One that can't be used at all (missing
// folder, no permission, held locked by another program) is left alone: open() logs an
// error and returns nothing. One that can be read but not written (a read-only file,
// folder or medium) opens read-only: readOnly() says so and every write fails.
//
// A write that fails (a full disk, say) is logged once, with the cause; the failures that
// follow are only counted, and the count is logged when writing works again. A later run
// of failures with the same cause is not logged as an error again.

#include <filesystem>
#include <memory>
#include <string>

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
    // Puts the write-ahead log on the disk itself (one fdatasync), when a commit since the last
    // sync left it in the system's cache.
    bool sync() override;
    // Syncs this store has made, for tests and benchmarks.
    int syncs() const { return syncs_; }
    bool readOnly() const { return readOnly_; }
    // Every key with a sound value, in key order (damaged ones are logged and left out).
    std::vector<StoreEntry> entries() const;

protected:
    std::optional<StoreValue> read(std::string_view key) const override;
    bool write(std::string_view key, const StoreValue& value) override;
    bool eraseAll() override;
    bool writeAll(const std::vector<StoreEntry>& entries) override;

private:
    SqliteStore(sqlite3* db, std::filesystem::path path);
    bool prepare();
    static std::unique_ptr<SqliteStore> openReadOnly(const std::filesystem::path& file);
    int upsert(std::string_view key, const StoreValue& value);
    bool run(sqlite3_stmt* stmt);
    void writeFailed(const std::string& what);
    void writeWorked();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::filesystem::path path_;
    bool readOnly_ = false;
    bool wal_ = false;      // in write-ahead-log mode (a medium that can't has its journal synced per commit)
    bool unsynced_ = false; // a commit since the last sync
    int syncs_ = 0;
    int failedWrites_ = 0;
    std::string lastCause_; // of the last failure logged
};

} // namespace eng
