/*
 * Picks the log folder from the environment and opens a sink that copies the log to a file there.
 * Opening makes the folder, moves the previous run's file aside, creates the new file and attaches
 * the sink last, once it can take messages. Lines pass through a FoldingWriter owned by the sink,
 * which writes to the same FILE.
 */
#include "engine/core/log_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace eng {

std::filesystem::path logFolderFor(std::string_view xdgStateHome, std::string_view home) {
    // Relative values are ignored, as the XDG rules ask.
    if (!xdgStateHome.empty() && xdgStateHome.front() == '/')
        return std::filesystem::path(xdgStateHome) / "scraptown";
    if (!home.empty() && home.front() == '/') return std::filesystem::path(home) / ".local/state/scraptown";
    return {};
}

std::filesystem::path defaultLogFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // getenv returns null for an unset variable, and a string_view can't be made from null.
    return logFolderFor(xdg ? xdg : "", home ? home : "");
}

std::unique_ptr<FileLogSink> FileLogSink::open(const std::filesystem::path& folder, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<FileLogSink> {
        if (error) *error = why;
        return nullptr;
    };
    if (folder.empty()) return fail("no folder for the log file (no home folder found)");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("can't create the log folder \"" + folder.string() + "\": " + ec.message());
    const std::filesystem::path path = folder / kLogFileName;
    // This has to come before fopen, whose "w" mode empties an existing file. A failed rename
    // doesn't stop the log from opening.
    if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, folder / kPreviousLogFileName, ec);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return fail("can't write the log file \"" + path.string() + "\": " + std::strerror(errno));
    // The constructor is private, so make_unique can't call it.
    std::unique_ptr<FileLogSink> sink(new FileLogSink(file, path));
    log::addSink(sink.get());
    return sink;
}

FileLogSink::FileLogSink(std::FILE* file, std::filesystem::path path)
    : file_(file), path_(std::move(path)), lines_(std::make_unique<FoldingWriter>(file, 8, true)) {}

FileLogSink::~FileLogSink() {
    // Detach first, so that no message reaches a closed file. Then destroy the writer, whose
    // destructor still writes the counts it owes, and only then close the file.
    log::removeSink(this);
    lines_.reset();
    std::fclose(file_);
}

// Folded like the console: a fault met every frame costs a line and a count, not a line a frame.
void FileLogSink::write(LogLevel level, std::string_view message) {
    lines_->write(level, message);
}

} // namespace eng
