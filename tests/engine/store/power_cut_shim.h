#pragma once
// A power cut under SQLite, for tests. A file layer registered as SQLite's default keeps, for
// every database and write-ahead log it opens, the bytes the disk was made to keep (at each
// sync) and the writes since. cut() then turns every file into its synced bytes plus a random
// prefix of the later writes, as a disk that wrote some of its cache in order would leave it.
//
//   PowerCutShim::install();  ... open a store, write ...
//   PowerCutShim::powerOff();  ... destroy the store: nothing it does then reaches the disk ...
//   PowerCutShim::cut(random); ... open it again ...
//   PowerCutShim::remove();

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/store/temp_dir.h"

namespace eng::test::power {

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

inline void applyOp(std::string& bytes, const Op& op) {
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
inline PowerCutShim shim;

struct ShimFile {
    sqlite3_file base;
    DiskFile* disk; // null for files whose loss a cut does not model (the shared-memory index)
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline ShimFile* of(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f);
}

inline int shimClose(sqlite3_file* f) {
    return of(f)->real()->pMethods->xClose(of(f)->real());
}
inline int shimRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    return of(f)->real()->pMethods->xRead(of(f)->real(), out, n, at);
}
inline int shimWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    if (shim.off) return SQLITE_IOERR_WRITE;
    if (DiskFile* d = of(f)->disk)
        d->since.push_back({false, at, std::string(static_cast<const char*>(data), n)});
    return of(f)->real()->pMethods->xWrite(of(f)->real(), data, n, at);
}
inline int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (shim.off) return SQLITE_IOERR_TRUNCATE;
    if (DiskFile* d = of(f)->disk) d->since.push_back({true, size, {}});
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
inline int shimSync(sqlite3_file* f, int) {
    if (shim.off) return SQLITE_IOERR_FSYNC;
    if (DiskFile* d = of(f)->disk) {
        for (const Op& op : d->since)
            applyOp(d->synced, op);
        d->since.clear();
    }
    return SQLITE_OK; // the real disk needn't wait: the shim is the disk here
}
inline int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}
inline int shimLock(sqlite3_file* f, int l) {
    return of(f)->real()->pMethods->xLock(of(f)->real(), l);
}
inline int shimUnlock(sqlite3_file* f, int l) {
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), l);
}
inline int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
inline int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
inline int shimSectorSize(sqlite3_file* f) {
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}
inline int shimDeviceCharacteristics(sqlite3_file* f) {
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
inline int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
}
inline int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
inline void shimShmBarrier(sqlite3_file* f) {
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
inline int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}

inline int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* file = of(f);
    file->base.pMethods = nullptr;
    file->disk = nullptr;
    const int rc = shim.real->xOpen(shim.real, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        auto [it, fresh] = shim.files.try_emplace(name);
        if (fresh) it->second.synced = readFile(name); // what was there before the shim
        file->disk = &it->second;
    }
    file->base.pMethods = &shim.methods;
    return SQLITE_OK;
}

inline int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (shim.off) return SQLITE_IOERR_DELETE;
    shim.files.erase(name);
    return shim.real->xDelete(shim.real, name, syncDir);
}

inline void installShim() {
    shim.real = sqlite3_vfs_find(nullptr);
    shim.vfs = *shim.real;
    shim.vfs.zName = "powercut";
    shim.vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + shim.real->szOsFile;
    shim.vfs.xOpen = shimOpen;
    shim.vfs.xDelete = shimDelete;
    shim.methods = sqlite3_io_methods{2, // no memory-mapped reads: every page goes through xRead
                                      shimClose,
                                      shimRead,
                                      shimWrite,
                                      shimTruncate,
                                      shimSync,
                                      shimFileSize,
                                      shimLock,
                                      shimUnlock,
                                      shimCheckReservedLock,
                                      shimFileControl,
                                      shimSectorSize,
                                      shimDeviceCharacteristics,
                                      shimShmMap,
                                      shimShmLock,
                                      shimShmBarrier,
                                      shimShmUnmap,
                                      nullptr,
                                      nullptr};
    sqlite3_vfs_register(&shim.vfs, 1);
}

inline void removeShim() {
    sqlite3_vfs_unregister(&shim.vfs);
    shim.files.clear();
}

// The power goes: from now on nothing reaches the disk (what a store does while it is torn
// down is lost).
inline void powerOff() {
    shim.off = true;
}

// Every file becomes its synced bytes and a random prefix of the writes after them; the
// shared-memory index, which a boot does not keep, is removed. The power is back.
inline void cut(std::mt19937& random) {
    for (auto& [name, disk] : shim.files) {
        std::string bytes = disk.synced;
        const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, disk.since.size())(random);
        for (std::size_t i = 0; i < kept; ++i)
            applyOp(bytes, disk.since[i]);
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
        std::error_code ec;
        std::filesystem::remove(name + "-shm", ec);
        disk.synced = bytes;
        disk.since.clear();
    }
    shim.off = false;
}

} // namespace eng::test::power
