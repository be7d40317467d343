/*
 * Turns Ogg Vorbis bytes held in memory into interleaved float samples through stb_vorbis.
 * OggDecoder::open checks signature, channel count, rate and length before it hands out a decoder,
 * and decode then moves one forward-only position through the stream, so consecutive calls give
 * consecutive pieces. decodeOgg does both in one go, and loadAudioFile picks between it and the
 * WAV reader by the first bytes.
 */
#include "engine/device/ogg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/core/file_read.h"

namespace eng {

bool looksLikeOgg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::unique_ptr<OggDecoder> OggDecoder::open(std::vector<std::uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<OggDecoder> {
        if (error) *error = why;
        return nullptr;
    };
    if (!looksLikeOgg(bytes)) return fail("not an Ogg file");
    // The constructor is private, so std::make_unique can't reach it. From here on an early return
    // destroys d, and its destructor closes the stb_vorbis handle if there is one.
    std::unique_ptr<OggDecoder> d(new OggDecoder());
    // Moved in before opening, because stb_vorbis goes on reading from this memory in later
    // decodes: the vector must outlive the handle and must not be resized.
    d->bytes_ = std::move(bytes);
    int code = 0;
    d->vorbis_ = stb_vorbis_open_memory(d->bytes_.data(), static_cast<int>(d->bytes_.size()), &code, nullptr);
    if (!d->vorbis_)
        return fail("not Ogg Vorbis, or a damaged stream (stb_vorbis error " + std::to_string(code) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(d->vorbis_);
    if (info.channels != 1 && info.channels != 2)
        return fail(std::to_string(info.channels) + " channels (only mono and stereo play)");
    if (info.sample_rate == 0) return fail("a sample rate of 0");
    d->sampleRate_ = static_cast<int>(info.sample_rate);
    d->channels_ = info.channels;
    d->frames_ = stb_vorbis_stream_length_in_samples(d->vorbis_);
    // Without a length a clip couldn't be sized up front, and done() would be true at once.
    if (d->frames_ == 0) return fail("no length (an empty or cut-off stream)");
    return d;
}

OggDecoder::~OggDecoder() {
    if (vorbis_) stb_vorbis_close(vorbis_);
}

int OggDecoder::decode(float* out, int frames) {
    if (done() || frames <= 0) return 0;
    // With 48000 frames in all and 47000 decoded, a request for 4096 becomes 1000.
    frames = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frames), frames_ - decoded_));
    int got = 0;
    while (got < frames) {
        // The room left is passed in floats but the result counts frames: with 1000 stereo frames
        // to go, 2000 is passed.
        int n = stb_vorbis_get_samples_float_interleaved(
            vorbis_, channels_, out + static_cast<std::size_t>(got) * channels_, (frames - got) * channels_);
        if (n <= 0) {
            ended_ = true; // shorter than its header said: the rest stays silent
            break;
        }
        got += n;
    }
    decoded_ += static_cast<std::size_t>(got);
    return got;
}

WavResult decodeOgg(std::span<const std::uint8_t> bytes) {
    std::string error;
    auto d = OggDecoder::open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &error);
    if (!d) return {std::nullopt, error};
    AudioClip clip;
    clip.sampleRate = d->sampleRate();
    clip.channels = d->channels();
    // Zeros at the full stated length, so a stream that ends early leaves a silent tail and not a
    // shorter clip.
    clip.samples.assign(d->frames() * static_cast<std::size_t>(d->channels()), 0.0f);
    d->decode(clip.samples.data(), static_cast<int>(d->frames()));
    return {std::move(clip), {}};
}

std::optional<std::vector<std::uint8_t>> readAudioBytes(const std::filesystem::path& file,
                                                        std::string* error) {
    FileRead<std::vector<std::uint8_t>> read = readFileBytes(file);
    if (!read) {
        if (error)
            *error = file.string() + (read.fault == FileFault::CannotOpen ? ": can't open the file"
                                                                          : ": can't read the file");
        return std::nullopt;
    }
    return std::move(read.bytes);
}

WavResult loadAudioFile(const std::filesystem::path& file) {
    std::string error;
    auto bytes = readAudioBytes(file, &error);
    if (!bytes) return {std::nullopt, error};
    WavResult result = looksLikeOgg(*bytes) ? decodeOgg(*bytes) : decodeWav(*bytes);
    if (!result) result.error = file.string() + ": " + result.error;
    return result;
}

} // namespace eng
