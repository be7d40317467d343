/*
 * Takes an exclusive flock on a file in the save folder and ties it to an object's lifetime. The
 * lock lasts as long as the returned object, so the caller must keep it while using the save; a
 * null result comes with the reason in `outcome` and `message`.
 */
#include "engine/store/save_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng {

std::unique_ptr<SaveFolderLock> SaveFolderLock::acquire(const std::filesystem::path& folder, Outcome& outcome,
                                                        std::string& message) {
    std::error_code ec;
    // The error is not checked: without a folder the open below fails and reports it.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kSaveLockFileName;
    // Close-on-exec keeps a program started by this process from inheriting the descriptor, and
    // the lock with it.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file we may only read still takes a shared-or-exclusive flock on Linux.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        outcome = Outcome::Unlockable;
        message = "can't make the lock file \"" + file.string() + "\": " + std::strerror(errno);
        return nullptr;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first, as close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            outcome = Outcome::InUse;
            message =
                "the save folder \"" + folder.string() +
                "\" is in use by another copy of the game; close that one first, or pass --save-dir DIR "
                "for a save of its own";
        } else {
            outcome = Outcome::Unlockable;
            message = "can't lock \"" + file.string() + "\": " + std::strerror(err);
        }
        return nullptr;
    }
    outcome = Outcome::Held;
    message.clear();
    return std::unique_ptr<SaveFolderLock>(new SaveFolderLock(fd));
}

// Closing the descriptor releases the lock; the file itself stays.
SaveFolderLock::~SaveFolderLock() {
    ::close(fd_);
}

} // namespace eng
