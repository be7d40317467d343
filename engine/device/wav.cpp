/*
 * Parses WAV bytes into a clip of interleaved floats in [-1, 1]. decodeWav walks the chunks,
 * collecting the format and the sample data in whichever order they come, and judges the format's
 * values only after the walk; sampleAt then converts one sample at a time. The byte helpers read
 * little-endian on any host and check no bounds, so sizes must be compared before they are called.
 * loadWav adds the file reading and puts the path in front of errors.
 */
#include "engine/device/wav.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "engine/core/file_read.h"

namespace eng {

namespace {

std::uint32_t u32(const std::uint8_t* p) {
    // The top byte is widened to unsigned first, because as an int its shift by 24 could run into
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

WavResult failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Relies on decodeWav having accepted the format and size: a float that isn't 32 bits is read as
// 64, and a PCM size without a case of its own as 32.
float sampleAt(const std::uint8_t* p, std::uint16_t format, int bits) {
    if (format == kFloat) {
        if (bits == 32) {
            std::uint32_t raw = u32(p);
            float f;
            std::memcpy(&f, &raw, sizeof f);
            return f;
        }
        std::uint64_t raw = u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &raw, sizeof d);
        return static_cast<float>(d);
    }
    switch (bits) {
    case 8:
        // The midpoint 128 is silence; 0 gives -1.0 and 255 gives 0.9921875.
        return (static_cast<int>(p[0]) - 128) / 128.0f; // 8-bit WAV is unsigned
    case 16:
        return static_cast<std::int16_t>(u16(p)) / 32768.0f;
    case 24: {
        // The three bytes fill the top of the 32-bit value, so the sample's sign bit becomes its
        // sign; dividing by 256 returns to the 24-bit range. Bytes 00 00 80 give -2147483648, then
        // -8388608, then -1.0.
        std::int32_t v =
            static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24));
        return static_cast<float>(v / 256) / 8388608.0f;
    }
    default:
        // Divided as a double, since a float can't hold every 32-bit integer exactly; rounding
        // happens once, in the outer cast.
        return static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0);
    }
}

} // namespace

WavResult decodeWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return failure("not a WAV file (no RIFF/WAVE header)");
    }
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;

    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + at;
        const std::string id(reinterpret_cast<const char*>(header), 4);
        const std::size_t size = u32(header + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes left and not as body + size, which could wrap where size_t has
        // 32 bits. The loop condition keeps the subtraction from going below zero.
        if (size > bytes.size() - body) {
            return failure("the '" + id + "' chunk is cut short (" + std::to_string(bytes.size() - body) +
                           " of " + std::to_string(size) + " bytes)");
        }
        const std::uint8_t* p = bytes.data() + body;
        if (id == "fmt ") {
            if (size < 16) return failure("the format chunk is too short");
            format = u16(p);
            channels = u16(p + 2);
            rate = u32(p + 4);
            blockAlign = u16(p + 12);
            bits = u16(p + 14);
            if (format == kExtensible) {
                if (size < 40) return failure("the extensible format chunk is too short");
                // An extensible header keeps the actual format code in the first two bytes of its
                // sub-format GUID, at offset 24.
                format = u16(p + 24);
            }
            haveFormat = true;
        } else if (id == "data" && !haveData) {
            // Later data chunks are skipped, whereas a repeated format chunk replaces the earlier
            // one.
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // A 5-byte body starting at 20 puts the next header at 26.
        at = body + size + (size & 1); // chunks are padded to even sizes
    }

    if (!haveFormat) return failure("no format chunk");
    if (!haveData) return failure("no data chunk");
    if (format != kPcm && format != kFloat)
        return failure("unsupported sample format " + std::to_string(format));
    const bool bitsOk =
        format == kPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
    if (!bitsOk) return failure("unsupported sample size of " + std::to_string(bits) + " bits");
    if (channels != 1 && channels != 2) {
        return failure(std::to_string(channels) + " channels; only mono and stereo are supported");
    }
    if (rate < 1000 || rate > 384000) return failure("unsupported sample rate " + std::to_string(rate));
    // Samples must be tightly packed, 4 bytes a frame for 16-bit stereo. This also keeps the
    // divisor below from being zero.
    if (blockAlign != channels * bits / 8)
        return failure("block size doesn't match channels and sample size");

    AudioClip clip{static_cast<int>(rate), channels, {}};
    const std::size_t frames = data.size() / blockAlign; // a trailing partial frame is dropped
    const int bytesPerSample = bits / 8;
    clip.samples.resize(frames * channels);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        // NaN fails every comparison, so the negated test below catches it together with values
        // under -1; s != s then tells it apart and makes it silence.
        float s = sampleAt(data.data() + i * bytesPerSample, format, bits);
        // Float files may hold anything; the mixer wants finite samples in range.
        if (!(s >= -1.0f)) s = s != s ? 0.0f : -1.0f;
        if (s > 1.0f) s = 1.0f;
        clip.samples[i] = s;
    }
    return {std::move(clip), {}};
}

WavResult loadWav(const std::filesystem::path& file) {
    FileRead<std::vector<std::uint8_t>> bytes = readFileBytes(file);
    if (bytes.fault == FileFault::CannotOpen) return failure(file.string() + ": can't open the file");
    if (!bytes) return failure(file.string() + ": can't read the file");
    WavResult result = decodeWav(bytes.bytes);
    if (!result) result.error = file.string() + ": " + result.error;
    return result;
}

} // namespace eng
