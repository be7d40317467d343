#include "engine/store/sqlite_store.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace eng {

namespace {

// Marks the file as ours in the database header ("SCRT"), so another program's database
// dropped in the save folder is told apart from a save.
constexpr int kApplicationId = 0x53435254;
// Must equal the user_version written by kCreateSchema. Raising it makes inspect() report existing
// saves as Damaged, and open() then moves them aside, so a format change needs a migration first.
constexpr int kFormatVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1396920916;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1396920916);

std::string quoted(const std::filesystem::path& p) {
    std::string out = p.string();
    out.insert(out.begin(), '"');
    out.push_back('"');
    return out;
}

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT. Without the mask such a file would count as Unusable and stay
// in place.
bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What opening found in the file.
struct Inspection {
    enum Kind { Ok, New, Damaged, Unusable } kind = Ok;
    std::string reason;
};

// Copies the message out of the connection, so the reason can still be logged after the connection
// is closed. Codes such as busy or I/O errors become Unusable, which keeps a possibly good save
// from being renamed.
Inspection fail(sqlite3* db, int rc) {
    return {isDamageCode(rc) ? Inspection::Damaged : Inspection::Unusable, sqlite3_errmsg(db)};
}

// Runs a statement that yields rows of one column; collects them as texts.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    // Finalizing also ends the read when a step failed. The result comes from rc, because the loop
    // has already seen the error.
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite hands the number over as text, which is parsed here. No row counts as 0, and on an error
// out keeps its old value.
int queryInt(sqlite3* db, const char* sql, long long& out) {
    std::vector<std::string> rows;
    int rc = queryColumn(db, sql, rows);
    if (rc == SQLITE_OK) out = rows.empty() ? 0 : std::stoll(rows[0]);
    return rc;
}

Inspection inspect(sqlite3* db) {
    long long objects = 0;
    if (int rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects); rc != SQLITE_OK)
        return fail(db, rc);
    if (objects == 0) return {Inspection::New, {}};

    long long appId = 0, version = 0;
    if (int rc = queryInt(db, "PRAGMA application_id", appId); rc != SQLITE_OK) return fail(db, rc);
    if (appId != kApplicationId) return {Inspection::Damaged, "it is a database of another program"};
    if (int rc = queryInt(db, "PRAGMA user_version", version); rc != SQLITE_OK) return fail(db, rc);
    if (version != kFormatVersion) {
        return {Inspection::Damaged, "unknown save format version " + std::to_string(version)};
    }

    std::vector<std::string> columns;
    if (int rc = queryColumn(db, "SELECT name FROM pragma_table_info('entries')", columns); rc != SQLITE_OK) {
        return fail(db, rc);
    }
    if (columns != std::vector<std::string>{"key", "kind", "value"}) {
        return {Inspection::Damaged, "the entries table is missing or has other columns"};
    }

    std::vector<std::string> problems;
    if (int rc = queryColumn(db, "PRAGMA integrity_check(1)", problems); rc != SQLITE_OK) return fail(db, rc);
    if (problems != std::vector<std::string>{"ok"}) {
        return {Inspection::Damaged, "integrity check failed: " + (problems.empty() ? "" : problems[0])};
    }
    return {Inspection::Ok, {}};
}

// A name next to the file that nothing uses yet: save.db.damaged-20240501T120000Z[-2...].
std::filesystem::path asideName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = file.string() + ".damaged-" + stamp;
    std::filesystem::path candidate = base;
    std::error_code ec;
    // The journal name is tested as well, because renaming onto an existing file replaces it and
    // would lose an earlier kept journal. The first name has no number, so a second file within
    // the same second gets -2.
    for (int n = 2;
         std::filesystem::exists(candidate, ec) || std::filesystem::exists(candidate.string() + "-wal", ec);
         ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

// Renames the file (and the journal that belongs to it) aside; empty on failure.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
    std::filesystem::path target = asideName(file);
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // The journal may hold commits that are not in the main file yet. SQLite looks for it under
    // the database's name plus -wal, so it must take the new name to stay readable with it, and
    // must not remain beside the fresh store. The -shm file is just an index that SQLite rebuilds.
    std::filesystem::path wal = file.string() + "-wal";
    if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, target.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    return target;
}

// What went wrong with a write, in the player's words where the system says why.
std::string writeError(sqlite3* db) {
    const int rc = sqlite3_extended_errcode(db);
    const int sys = sqlite3_system_errno(db);
    if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC) return "no space left on the device";
    if (sys == EDQUOT) return "the disk quota is used up";
    if ((rc & 0xff) == SQLITE_READONLY || sys == EROFS) return "the save file is read-only";
    return sqlite3_errmsg(db);
}

// Whether the database takes writes: a write transaction that changes nothing. A file or
// folder the game may not write fails here instead of at the first save.
bool takesWrites(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") == 1) return false;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "DELETE FROM entries WHERE 0", nullptr, nullptr, nullptr);
    const int primary = rc & 0xff;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return !(primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM);
}

// Below this much free room the write-ahead log is kept short.
constexpr unsigned long long kRoomForTheLongLog = 64ull << 20;

// A short write-ahead log, cut back after every checkpoint, so a small or nearly full disk is
// not eaten by the log itself (at the cost of more disk syncs per save).
void useShortLog(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 64; PRAGMA journal_size_limit = 262144", nullptr, nullptr,
                 nullptr);
}

// Accepts null, which open() relies on when SQLite could not even allocate a connection.
void closeDb(sqlite3* db) {
    sqlite3_close_v2(db);
}

// Resets a statement when the access that used it ends, however it ends.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        // A SELECT that stopped on a row holds its read transaction open until the reset. Clearing
        // the bindings drops pointers into the caller's key and text, which are bound without a
        // copy.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The value whose kind is in column `at` and whose value is in the next; nothing when the
// two don't agree.
std::optional<StoreValue> valueAt(sqlite3_stmt* stmt, int at) {
    const int kind = sqlite3_column_int(stmt, at);
    const int type = sqlite3_column_type(stmt, at + 1);
    if (kind == static_cast<int>(StoreKind::Int) && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, at + 1);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            return StoreValue(static_cast<std::int32_t>(v));
        }
    } else if (kind == static_cast<int>(StoreKind::Float)) {
        // SQLite turns NaN into NULL on the way in; the kind column says it was a float.
        if (type == SQLITE_NULL) return StoreValue(std::numeric_limits<float>::quiet_NaN());
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            // A double beyond any float (1e39) reads as an infinity: converting it is undefined.
            const double d = sqlite3_column_double(stmt, at + 1);
            if (std::abs(d) > std::numeric_limits<float>::max() && std::isfinite(d))
                return StoreValue(d > 0 ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity());
            return StoreValue(static_cast<float>(d));
        }
    } else if (kind == static_cast<int>(StoreKind::String) && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
        const char* text = static_cast<const char*>(sqlite3_column_blob(stmt, at + 1));
        int bytes = sqlite3_column_bytes(stmt, at + 1);
        return StoreValue(std::string(text ? text : "", static_cast<std::size_t>(bytes)));
    }
    return std::nullopt;
}

// SQLITE_STATIC means SQLite keeps the pointer, so the key must outlive the StatementUse of the
// call. The length is passed along, so the view needs no terminating zero.
int bindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

} // namespace

namespace {
// A file URI for opening read-only media: immutable, so SQLite needs no lock or shared-memory
// file beside it, which such media can't take.
std::string immutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// An existing save the game may read but not write: the file, its folder or the medium is
// read-only (or the file is not ours to write).
bool onlyReadable(const std::filesystem::path& file) {
    if (::access(file.c_str(), F_OK) != 0) return false;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(file.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0;
}
} // namespace

std::unique_ptr<SqliteStore> SqliteStore::openReadOnly(const std::filesystem::path& file) {
    // Read-only with its write-ahead log where the files beside it allow (a run that ended on
    // a full disk may have left its last commits there); immutable, log unread, where not.
    sqlite3* db = nullptr;
    Inspection found;
    for (bool immutable : {false, true}) {
        const std::string name = immutable ? immutableUri(file) : file.string();
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            found = inspect(db);
            if (found.kind != Inspection::Unusable) break;
        } else if (immutable) {
            log::error("store: can't open save file " + quoted(file) + ": " +
                       (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
            closeDb(db);
            return nullptr;
        }
        closeDb(db);
        db = nullptr;
        if (immutable) break;
    }
    if (!db) {
        log::error("store: can't use save file " + quoted(file) + ": " + found.reason);
        return nullptr;
    }
    if (found.kind == Inspection::Damaged || found.kind == Inspection::Unusable) {
        // Nothing can be moved aside on read-only media; the file stays as it is.
        log::error("store: can't use save file " + quoted(file) + ": " + found.reason);
        closeDb(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, file));
    store->readOnly_ = true;
    if (found.kind == Inspection::New || !store->prepare()) return nullptr;
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, StoreSync sync) {
    // A device, a folder or a pipe in the save's place (save.db -> /dev/null) keeps nothing.
    std::error_code typeError;
    const std::filesystem::file_status status = std::filesystem::status(file, typeError);
    if (!typeError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        log::error("store: can't use save file " + quoted(file) + ": it is not a file but " +
                   (std::filesystem::is_directory(status) ? "a folder" : "a device, pipe or socket"));
        return nullptr;
    }
    if (onlyReadable(file)) return openReadOnly(file);
    // An empty file is a fresh store to SQLite; to the player it is a save that lost everything.
    std::error_code sizeError;
    if (std::filesystem::is_regular_file(file, sizeError) &&
        std::filesystem::file_size(file, sizeError) == 0 && !sizeError)
        log::warning("store: save file " + quoted(file) + " is empty (0 bytes); a fresh game starts");
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            log::error("store: can't open save file " + quoted(file) + ": " +
                       (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
            closeDb(db);
            return nullptr;
        }
        sqlite3_extended_result_codes(db, 1);
        // Another copy of the game on the same save waits its turn instead of failing.
        sqlite3_busy_timeout(db, 5000);

        Inspection found = inspect(db);
        if (found.kind == Inspection::Damaged && attempt == 0) {
            closeDb(db);
            std::string error;
            std::filesystem::path aside = moveAside(file, error);
            if (aside.empty()) {
                log::error("store: save file " + quoted(file) + " is damaged (" + found.reason +
                           ") and can't be moved aside: " + error);
                return nullptr;
            }
            log::error("store: save file " + quoted(file) + " is damaged (" + found.reason +
                       "); moved it to " + quoted(aside) + " and started a fresh store");
            continue;
        }
        if (found.kind == Inspection::Damaged || found.kind == Inspection::Unusable) {
            log::error("store: can't use save file " + quoted(file) + ": " + found.reason);
            closeDb(db);
            return nullptr;
        }

        std::vector<std::string> mode;
        const int modeRc = queryColumn(db, "PRAGMA journal_mode = WAL", mode);
        const bool wal = modeRc == SQLITE_OK && mode == std::vector<std::string>{"wal"};
        if (!wal) {
            log::warning(
                "store: save file " + quoted(file) + " can't use write-ahead logging" +
                (modeRc != SQLITE_OK ? std::string(" (") + sqlite3_errmsg(db) + ")" : std::string()) +
                "; using " +
                (mode.empty() || mode[0] == "wal" ? std::string("the default journal") : mode[0]));
        }
        const char* syncSql =
            sync == StoreSync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
        sqlite3_exec(db, syncSql, nullptr, nullptr, nullptr);
        // SQLite's own checkpoint interval (a log of up to 4 MiB): a shorter one made every save
        // cost four times a plain SQLite write, the checkpoints' disk syncs landing on the save
        // path. A disk with little room left gets the short log from the start.
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 1000; PRAGMA journal_size_limit = 4194304", nullptr,
                     nullptr, nullptr);
        if (struct statvfs fs{};
            statvfs(file.has_parent_path() ? file.parent_path().c_str() : ".", &fs) == 0 &&
            static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kRoomForTheLongLog)
            useShortLog(db);

        if (found.kind == Inspection::New) {
            char* message = nullptr;
            rc = sqlite3_exec(db, (std::string("BEGIN;") + kCreateSchema + "COMMIT;").c_str(), nullptr,
                              nullptr, &message);
            if (rc != SQLITE_OK) {
                log::error("store: can't set up save file " + quoted(file) + ": " + (message ? message : ""));
                sqlite3_free(message);
                closeDb(db);
                return nullptr;
            }
        }

        std::unique_ptr<SqliteStore> store(new SqliteStore(db, file));
        store->readOnly_ = !takesWrites(db);
        store->wal_ = wal;
        if (!store->prepare()) return nullptr;
        return store;
    }
    return nullptr;
}

SqliteStore::SqliteStore(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
    if (failedWrites_ > 1)
        log::warning("store: " + std::to_string(failedWrites_) + " writes to " + quoted(path_) +
                     " failed in all");
    for (sqlite3_stmt* stmt : {select_, upsert_, clear_, begin_, commit_, rollback_})
        sqlite3_finalize(stmt);
    closeDb(db_);
}

bool SqliteStore::prepare() {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT kind, value FROM entries WHERE key = ?1"},
        {&upsert_, "INSERT INTO entries(key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&clear_, "DELETE FROM entries"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            log::error("store: can't use save file " + quoted(path_) + ": " + sqlite3_errmsg(db_));
            return false;
        }
    }
    return true;
}

std::optional<StoreValue> SqliteStore::read(std::string_view key) const {
    StatementUse use{select_};
    int rc = bindKey(select_, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        log::error("store: can't read key \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    std::optional<StoreValue> value = valueAt(select_, 0);
    if (!value)
        log::error("store: key \"" + std::string(key) + "\" has a damaged value in " + quoted(path_) +
                   "; using the default");
    return value;
}

std::vector<StoreEntry> SqliteStore::entries() const {
    std::vector<StoreEntry> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries ORDER BY key", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        log::error("store: can't list the keys of " + quoted(path_) + ": " + sqlite3_errmsg(db_));
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* key = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
        std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        if (std::optional<StoreValue> value = valueAt(stmt, 1)) {
            out.emplace_back(std::move(name), std::move(*value));
        } else {
            log::error("store: key \"" + name + "\" has a damaged value in " + quoted(path_) + "; left out");
        }
    }
    if (rc != SQLITE_DONE)
        log::error("store: can't list the keys of " + quoted(path_) + ": " + sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return out;
}

int SqliteStore::upsert(std::string_view key, const StoreValue& value) {
    StatementUse use{upsert_};
    int rc = bindKey(upsert_, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(kindOf(value)));
    if (rc == SQLITE_OK) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            rc = sqlite3_bind_int(upsert_, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            rc = std::isnan(*f) ? sqlite3_bind_null(upsert_, 3) : sqlite3_bind_double(upsert_, 3, *f);
        } else {
            const std::string& s = std::get<std::string>(value);
            rc = sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SqliteStore::run(sqlite3_stmt* stmt) {
    StatementUse use{stmt};
    return sqlite3_step(stmt) == SQLITE_DONE;
}

// The first failure of a run of them is an error with its cause; the rest are counted, so
// a game that saves on every pickup doesn't fill the log while the disk is full. A disk
// that is nearly full fills again and again: the same cause is told only once.
void SqliteStore::writeFailed(const std::string& what) {
    const std::string cause = writeError(db_);
    const int rc = sqlite3_extended_errcode(db_);
    const int sys = sqlite3_system_errno(db_);
    // The disk filled up: from now on the log is kept short (this clears SQLite's error).
    if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) useShortLog(db_);
    if (failedWrites_++ > 0) return;
    if (cause == lastCause_) return;
    lastCause_ = cause;
    log::error("store: can't " + what + ": " + cause +
               "; the game goes on, and what was saved before is kept");
}

void SqliteStore::writeWorked() {
    unsynced_ = true;
    if (failedWrites_ == 0) return;
    log::info("store: saving works again after " + std::to_string(failedWrites_) + " failed writes");
    failedWrites_ = 0;
}

bool SqliteStore::write(std::string_view key, const StoreValue& value) {
    if (upsert(key, value) != SQLITE_OK) {
        writeFailed("write key \"" + std::string(key) + "\" to " + quoted(path_));
        return false;
    }
    writeWorked();
    return true;
}

bool SqliteStore::writeAll(const std::vector<StoreEntry>& entries) {
    // Every commit of the game comes here; the words for a failure are made only for one.
    auto failed = [&] {
        writeFailed("write " + std::to_string(entries.size()) + " keys together to " + quoted(path_));
        return false;
    };
    // After a failure the log may hold frames of commits that never finished: fold what it
    // has into the file and cut it to nothing, so freed space goes to the next commit.
    if (failedWrites_ > 0)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (!run(begin_)) return failed();
    for (const auto& [key, value] : entries) {
        if (upsert(key, value) != SQLITE_OK) {
            failed();
            run(rollback_);
            return false;
        }
    }
    if (!run(commit_)) {
        failed();
        run(rollback_);
        return false;
    }
    writeWorked();
    return true;
}

bool SqliteStore::eraseAll() {
    StatementUse use{clear_};
    if (sqlite3_step(clear_) != SQLITE_DONE) {
        writeFailed("delete the keys of " + quoted(path_));
        return false;
    }
    writeWorked();
    return true;
}

bool SqliteStore::sync() {
    if (!unsynced_ || readOnly_) return true;
    // Without the write-ahead log every commit syncs its journal and the file already.
    if (!wal_) {
        unsynced_ = false;
        return true;
    }
    // The log's own file through SQLite's file layer: the same file the commits went to.
    sqlite3_file* walFile = nullptr;
    int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &walFile);
    if (rc == SQLITE_OK && walFile && walFile->pMethods)
        rc = walFile->pMethods->xSync(walFile, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) {
        log::warning("store: can't sync the write-ahead log of " + quoted(path_) + ": " + sqlite3_errstr(rc));
        return false;
    }
    unsynced_ = false;
    ++syncs_;
    return true;
}

bool SqliteStore::flush() {
    // Passive: never waits for another connection; whatever it can't copy now stays safe in the log.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
        log::warning("store: can't settle the write-ahead log of " + quoted(path_) + ": " +
                     sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

} // namespace eng
