// A power cut under the store. A file layer under SQLite keeps, for the database and its
// write-ahead log, the bytes the disk was made to keep (at each sync) and the writes since.
// At a random moment the power goes: every file becomes its synced bytes plus a random prefix
// of the later writes, as a disk that wrote some of its cache in order would leave it. Then
// the store must open whole (its integrity check passes, nothing is moved aside) on the state
// of one of its commits, and on none older than the last the store synced.
//
// A store that skipped its syncs (synchronous=OFF, a sync() that does nothing) loses synced
// commits here: a checkpoint copies the log into a database file the disk never kept, and
// the log then starts over.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/temp_dir.h"

namespace eng {
namespace {

// What the disk holds of one file: its synced bytes, and the writes and truncations since.
struct Op {
    bool truncate = false;
    sqlite3_int64 offset = 0; // or the new size
    std::string data;
};
struct DiskFile {
    std::string synced;
    std::vector<Op> since;
};

void applyOp(std::string& bytes, const Op& op) {
    if (op.truncate) {
        bytes.resize(static_cast<std::size_t>(op.offset));
        return;
    }
    const auto end = static_cast<std::size_t>(op.offset) + op.data.size();
    if (bytes.size() < end) bytes.resize(end);
    bytes.replace(static_cast<std::size_t>(op.offset), op.data.size(), op.data);
}

struct PowerCutShim {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    sqlite3_io_methods methods{};
    std::map<std::string, DiskFile> files;
    bool off = false; // the power is gone: nothing reaches the disk any more
};
PowerCutShim shim;

struct ShimFile {
    sqlite3_file base;
    DiskFile* disk; // null for files whose loss a cut does not model (the shared-memory index)
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

int shimClose(sqlite3_file* f) { return of(f)->real()->pMethods->xClose(of(f)->real()); }
int shimRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    return of(f)->real()->pMethods->xRead(of(f)->real(), out, n, at);
}
int shimWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    if (shim.off) return SQLITE_IOERR_WRITE;
    if (DiskFile* d = of(f)->disk) d->since.push_back({false, at, std::string(static_cast<const char*>(data), n)});
    return of(f)->real()->pMethods->xWrite(of(f)->real(), data, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (shim.off) return SQLITE_IOERR_TRUNCATE;
    if (DiskFile* d = of(f)->disk) d->since.push_back({true, size, {}});
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int shimSync(sqlite3_file* f, int) {
    if (shim.off) return SQLITE_IOERR_FSYNC;
    if (DiskFile* d = of(f)->disk) {
        for (const Op& op : d->since) applyOp(d->synced, op);
        d->since.clear();
    }
    return SQLITE_OK; // the real disk needn't wait: the shim is the disk here
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return of(f)->real()->pMethods->xFileSize(of(f)->real(), size); }
int shimLock(sqlite3_file* f, int l) { return of(f)->real()->pMethods->xLock(of(f)->real(), l); }
int shimUnlock(sqlite3_file* f, int l) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), l); }
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int shimSectorSize(sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); }
int shimDeviceCharacteristics(sqlite3_file* f) {
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* file = of(f);
    file->base.pMethods = nullptr;
    file->disk = nullptr;
    const int rc = shim.real->xOpen(shim.real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        auto [it, fresh] = shim.files.try_emplace(name);
        if (fresh) it->second.synced = test::readFile(name); // what was there before the shim
        file->disk = &it->second;
    }
    file->base.pMethods = &shim.methods;
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (shim.off) return SQLITE_IOERR_DELETE;
    shim.files.erase(name);
    return shim.real->xDelete(shim.real, name, syncDir);
}

void installShim() {
    shim.real = sqlite3_vfs_find(nullptr);
    shim.vfs = *shim.real;
    shim.vfs.zName = "powercut";
    shim.vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + shim.real->szOsFile;
    shim.vfs.xOpen = shimOpen;
    shim.vfs.xDelete = shimDelete;
    shim.methods = sqlite3_io_methods{
        2, // no memory-mapped reads: every page goes through xRead
        shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
        shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap, shimShmLock,
        shimShmBarrier, shimShmUnmap, nullptr, nullptr};
    sqlite3_vfs_register(&shim.vfs, 1);
}

void removeShim() {
    sqlite3_vfs_unregister(&shim.vfs);
    shim.files.clear();
}

// The game's kind of commit: a counter, the balance and a ledger entry, and now and then a
// site's paid amount, all in one commit numbered n. The state after commit n is known.
std::vector<StoreEntry> commitNumber(int n) {
    std::vector<StoreEntry> out{{"n", StoreValue(n)}, {"balance", StoreValue(5 * n)},
                                {"entry" + std::to_string(n % 300), StoreValue(std::string(24, char('a' + n % 26)))}};
    if (n % 7 == 0) out.emplace_back("site" + std::to_string(n % 13), StoreValue(n));
    return out;
}

std::map<std::string, StoreValue> stateAfter(int n) {
    std::map<std::string, StoreValue> state;
    for (int i = 1; i <= n; ++i)
        for (auto& [key, value] : commitNumber(i)) state[key] = value;
    return state;
}

std::string firstDifference(const std::map<std::string, StoreValue>& found, const std::map<std::string, StoreValue>& want) {
    for (const auto& [key, value] : want) {
        auto it = found.find(key);
        if (it == found.end()) return key + " is missing";
        if (it->second != value) return key + " differs";
    }
    if (found.size() != want.size()) return "extra keys";
    return "";
}

TEST(PowerCut, TheStoreOpensWholeOnACommitNoOlderThanItsLastSync) {
    log::setStderrEnabled(false);
    installShim();
    std::mt19937 random(20270104);
    test::TempDir dir;
    const std::filesystem::path file = dir / "save.db";
    int committed = 0, lost = 0, checks = 0, mostLost = 0;
    int synced = 0; // the last commit the store was made to sync
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CaptureSink log;
        {
            auto store = SqliteStore::open(file);
            ASSERT_NE(store, nullptr);
            ASSERT_EQ(log.count(LogLevel::Error), 0) << log.entries().front().message;
            if (round > 0) {
                // The state of one whole commit, no older than the last sync before the cut.
                const int at = store->getInt("n", 0);
                ++checks;
                EXPECT_GE(at, synced) << "a synced commit was lost";
                EXPECT_LE(at, committed);
                std::map<std::string, StoreValue> found;
                for (auto& [key, value] : store->entries()) found[key] = value;
                EXPECT_EQ(firstDifference(found, stateAfter(at)), "") << "the store is on no commit's state (commit " << at << ")";
                lost += committed - at;
                mostLost = std::max(mostLost, committed - at);
                committed = synced = at;
            }
            // Enough commits for a few checkpoints, a sync every so often.
            const int commits = std::uniform_int_distribution<int>(1, 2500)(random);
            const int every = std::uniform_int_distribution<int>(1, 60)(random);
            for (int i = 0; i < commits; ++i) {
                ASSERT_TRUE(store->setAll(commitNumber(++committed)));
                if (committed % every == 0 && store->sync()) synced = committed;
            }
            shim.off = true; // the power goes; what the store does while it is torn down is lost
        }
        // Each file: its synced bytes and a random prefix of the writes after them.
        for (auto& [name, disk] : shim.files) {
            std::string bytes = disk.synced;
            const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, disk.since.size())(random);
            for (std::size_t i = 0; i < kept; ++i) applyOp(bytes, disk.since[i]);
            std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
            disk.synced = bytes;
            disk.since.clear();
        }
        std::filesystem::remove(file.string() + "-shm");
        shim.off = false;
    }
    removeShim();
    log::setStderrEnabled(true);
    EXPECT_EQ(checks, 29);
    RecordProperty("commits_lost_to_cuts", lost);
    std::printf("power cuts: %d checks, %d commits lost in all, at most %d in one cut\n", checks, lost, mostLost);
}

} // namespace
} // namespace eng
