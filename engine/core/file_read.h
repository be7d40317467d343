#pragma once
// Reading a whole file with the C library. The browser build reads its scenes, font and sounds
// this way: the C++ file streams would bring the whole locale machinery into the download.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

enum class FileFault { None, CannotOpen, CannotRead };

template <class Bytes> struct FileRead {
    Bytes bytes;
    FileFault fault = FileFault::None;
    explicit operator bool() const { return fault == FileFault::None; }
};

FileRead<std::string> readFileText(const std::filesystem::path& path);
FileRead<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path);

} // namespace eng
