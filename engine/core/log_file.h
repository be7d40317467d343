#pragma once
// The log kept on disk: every line of a run, whatever reaches the console, in one file in the
// player's state folder, so a report of a problem can come with the whole story. The file of
// the run before is kept beside it.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace eng {

inline constexpr std::string_view kLogFileName = "scraptown.log";
inline constexpr std::string_view kPreviousLogFileName = "scraptown.previous.log";

// $XDG_STATE_HOME/scraptown, or ~/.local/state/scraptown when that is unset or not an absolute
// path; empty when there is no home either. Empty views stand for unset variables.
std::filesystem::path logFolderFor(std::string_view xdgStateHome, std::string_view home);
std::filesystem::path defaultLogFolder();

// Attached to the log while it lives; each line is written through at once, so a crash loses
// nothing that was logged before it.
class FileLogSink : public LogSink {
public:
    // nullptr with the reason when the folder or the file cannot be made.
    static std::unique_ptr<FileLogSink> open(const std::filesystem::path& folder,
                                             std::string* error = nullptr);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    void write(LogLevel level, std::string_view message) override;
    const std::filesystem::path& path() const { return path_; }

private:
    FileLogSink(std::FILE* file, std::filesystem::path path);
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::unique_ptr<FoldingWriter> lines_;
};

} // namespace eng
