#pragma once
// One game per save folder. Two games writing one save interleave their commits: each
// believes its own balance, and the ledger and the sites' paid amounts stop agreeing.
//
// The lock is an advisory lock (flock) on "save.lock" in the folder. The kernel lets go of it
// when the holding process ends however it ends, so a killed game never leaves a stale lock.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

inline constexpr std::string_view kSaveLockFileName = "save.lock";

class SaveFolderLock {
public:
    enum class Outcome {
        Held,      // this process holds the folder now
        InUse,     // another process holds it: the caller must not touch the save
        Unlockable // no lock file can be made (a read-only folder): nothing can be saved there anyway
    };

    // Tries once, without waiting. `message` says what happened for InUse and Unlockable.
    static std::unique_ptr<SaveFolderLock> acquire(const std::filesystem::path& folder, Outcome& outcome,
                                                   std::string& message);
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

private:
    explicit SaveFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace eng
