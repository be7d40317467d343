#pragma once
// Reads Ogg Vorbis sound (stb_vorbis), whole or a piece at a time: a long clip such as the
// music can start playing from its first second while the rest is decoded over the next
// frames. A stream it can't read gives an error naming what is wrong instead of a clip.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/device/wav.h"

struct stb_vorbis;

namespace eng {

// True when the bytes start like an Ogg stream.
bool looksLikeOgg(std::span<const std::uint8_t> bytes);

class OggDecoder {
public:
    // Null (with the reason in `error`) when the bytes are not Ogg Vorbis of one or two
    // channels with a known length.
    static std::unique_ptr<OggDecoder> open(std::vector<std::uint8_t> bytes, std::string* error);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t frames() const { return frames_; } // the whole stream's length
    std::size_t decoded() const { return decoded_; }
    bool done() const { return decoded_ >= frames_ || ended_; }

    // Decodes up to `frames` more frames into `out` (interleaved, room for frames *
    // channels floats); returns how many it wrote, 0 at the end. Never past frames().
    int decode(float* out, int frames);

private:
    OggDecoder() = default;
    std::vector<std::uint8_t> bytes_; // the decoder reads from these
    ::stb_vorbis* vorbis_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
    std::size_t decoded_ = 0;
    bool ended_ = false;
};

// The whole stream at once.
WavResult decodeOgg(std::span<const std::uint8_t> bytes);

// A WAV or an Ogg Vorbis file, told apart by their first bytes; the error starts with the
// file's path.
WavResult loadAudioFile(const std::filesystem::path& file);
// Reads the file's bytes; the error starts with the file's path.
std::optional<std::vector<std::uint8_t>> readAudioBytes(const std::filesystem::path& file,
                                                        std::string* error);

} // namespace eng
