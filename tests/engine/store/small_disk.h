#pragma once
// A small tmpfs under a fresh temp folder, unmounted at the end: a disk that fills up, or
// one remounted read-only. Only where the machine allows mounts (root with mount rights);
// mounted() says whether it worked and why() why not, for the test to skip.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/engine/store/temp_dir.h"

namespace eng::test {

class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) {
        path_ = dir_ / "disk";
        std::filesystem::create_directories(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }
    bool remount(const std::string& options, unsigned long flags = 0) {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
    }

private:
    TempDir dir_;
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace eng::test
