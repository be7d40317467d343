/*
 * Loads a whole file into a string or a byte vector through one shared template, and puts a failed
 * open or read in the result's fault field.
 */
#include "engine/core/file_read.h"

#include <cstdio>

namespace eng {

namespace {

template <class Bytes> FileRead<Bytes> readAll(const std::filesystem::path& path) {
    FileRead<Bytes> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.fault = FileFault::CannotOpen;
        return out;
    }
    char chunk[16384];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        out.bytes.insert(out.bytes.end(), chunk, chunk + n);
        // A short count means the end or an error; ferror below tells which. A file of exactly
        // 16384 bytes takes a second pass that reads 0.
        if (n < sizeof chunk) break;
    }
    if (std::ferror(f)) {
        out.fault = FileFault::CannotRead;
        // Drop the part already read, so a failed read can't pass for a shorter file.
        out.bytes.clear();
    }
    std::fclose(f);
    return out;
}

} // namespace

FileRead<std::string> readFileText(const std::filesystem::path& path) {
    return readAll<std::string>(path);
}
FileRead<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path) {
    return readAll<std::vector<std::uint8_t>>(path);
}

} // namespace eng
