#pragma once
// Reads WAV files: PCM of 8, 16, 24 or 32 bits and floats of 32 or 64 bits, mono or
// stereo, plain or extensible headers. A file it can't read gives an error naming what
// is wrong instead of a clip.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/device/audio_clip.h"

namespace eng {

struct WavResult {
    std::optional<AudioClip> clip;
    std::string error; // set when there is no clip
    explicit operator bool() const { return clip.has_value(); }
};

WavResult decodeWav(std::span<const std::uint8_t> bytes);
// The error starts with the file's path.
WavResult loadWav(const std::filesystem::path& file);

} // namespace eng
