/*
 * Tests the WAV decoder on files built byte by byte in memory, so no sample files are needed. A
 * small writer turns a format description and raw sample bytes into a complete file, and the
 * tables pair such files with the expected samples or with part of the expected error. Broken
 * files come from odd format values or from cutting a good file at a chosen byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/device/wav.h"

using namespace eng;

namespace {

// The tables fill this by position: tag, channels, rate, bits, extensible. In WAV files tag 1
// means integer PCM and tag 3 means floating point.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    bool extensible = false;
};

// WAV numbers are little-endian, so the low byte goes first: 0xFFFE is written as FE FF.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xff);
}
// Writes exactly four characters, without the string's terminating zero.
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A WAV file: header, format, an odd-sized chunk we don't know, then the data.
std::vector<std::uint8_t> wav(const Format& f, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b;
    putTag(b, "RIFF");
    put32(b, 0); // filled below
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    // The plain format body is 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. The extensible form adds a 2-byte
    // length and the 22 bytes it announces, giving 40.
    put32(b, f.extensible ? 40 : 16);
    // 0xFFFE marks the extensible form. The real sample format then follows later, in the first
    // two bytes of the sub-format.
    put16(b, f.extensible ? 0xFFFE : f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    put32(b, f.rate * f.channels * f.bits / 8);
    put16(b, static_cast<std::uint16_t>(f.channels * f.bits / 8));
    put16(b, f.bits);
    if (f.extensible) {
        put16(b, 22);
        put16(b, f.bits);
        put32(b, f.channels == 2 ? 3 : 4);
        put16(b, f.tag);
        static const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    putTag(b, "LIST");
    // The size says 3 although 4 bytes follow, since chunks are padded to an even length that the
    // size leaves out. A reader that skips only 3 bytes would miss the start of the data chunk.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0}); // padded to an even size
    putTag(b, "data");
    put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out the tag and the size field themselves, hence the 8. It is known
    // only now that the file is complete, and goes over the placeholder at offset 4.
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

std::vector<std::uint8_t> floatBytes(std::vector<float> v) {
    std::vector<std::uint8_t> b(v.size() * 4);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

} // namespace

TEST(Wav, DecodesEverySampleFormat) {
    // Integers are divided by half their range. 8-bit samples are unsigned around 0x80, so 0xC0 is
    // (192 - 128) / 128 = 0.5, while the wider ones are signed: bytes 00 40 are 0x4000, and 16384
    // / 32768 = 0.5. Floats outside -1..1 are clamped and NaN becomes 0. In the last case 5 bytes
    // hold one 4-byte stereo frame, and the odd byte is dropped.
    struct Case {
        const char* name;
        Format format;
        std::vector<std::uint8_t> data;
        std::vector<float> expected;
    } cases[] = {
        {"pcm8", {1, 1, 8000, 8}, {0x80, 0xFF, 0x00, 0xC0}, {0.0f, 127 / 128.0f, -1.0f, 0.5f}},
        {"pcm16",
         {1, 1, 8000, 16},
         {0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0xFF, 0x7F},
         {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {"pcm24", {1, 1, 8000, 24}, {0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F}, {-0.5f, 8388607 / 8388608.0f}},
        {"pcm32", {1, 1, 8000, 32}, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x20}, {-1.0f, 0.25f}},
        {"float32", {3, 1, 8000, 32}, floatBytes({0.25f, -0.75f}), {0.25f, -0.75f}},
        {"float64",
         {3, 1, 8000, 64},
         {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xD0, 0xBF},
         {0.5f, -0.25f}},
        {"extensible16", {1, 1, 8000, 16, true}, {0x00, 0x40}, {0.5f}},
        {"stereo16",
         {1, 2, 44100, 16},
         {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0},
         {0.5f, -0.5f, 0.25f, -0.25f}},
        {"floatOutOfRange",
         {3, 1, 8000, 32},
         floatBytes({2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}),
         {1.0f, -1.0f, 0.0f}},
        {"partialFrameDropped", {1, 2, 8000, 16}, {0x00, 0x40, 0x00, 0x40, 0x11}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavResult r = decodeWav(wav(c.format, c.data));
        // Stops here on failure, because the lines below reach through the clip.
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.clip->channels, c.format.channels);
        EXPECT_EQ(r.clip->sampleRate, static_cast<int>(c.format.rate));
        // Samples are counted over all channels, so two stereo frames make four. The size must
        // match before the loop indexes both vectors.
        ASSERT_EQ(r.clip->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(r.clip->samples[i], c.expected[i]) << i;
    }
}

TEST(Wav, BadFilesGiveAnErrorThatSaysWhat) {
    auto good = [] { return wav({1, 1, 8000, 16}, {0, 0, 0, 0}); };
    // Takes the bytes by value, so shortening them leaves the caller's file alone.
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // A good file is 12 header + 24 format + 12 LIST + 12 data = 60 bytes. Dropping 2 leaves the
    // data chunk with half the bytes it claims, keeping 12 leaves only the header, and keeping 48
    // ends just before the data chunk.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV file"},
        {"dataCutShort", cut(good(), good().size() - 2), "'data' chunk is cut short"},
        {"onlyHeader", cut(good(), 12), "no format chunk"},
        {"noData", cut(good(), 12 + 8 + 16 + 12), "no data chunk"},
        {"threeChannels", wav({1, 3, 8000, 16}, {0, 0, 0, 0, 0, 0}), "3 channels"},
        {"twelveBits", wav({1, 1, 8000, 12}, {0, 0}), "12 bits"},
        {"adpcm", wav({2, 1, 8000, 16}, {0, 0}), "unsupported sample format 2"},
        {"rateZero", wav({1, 1, 0, 16}, {0, 0}), "sample rate 0"},
        {"float16", wav({3, 1, 8000, 16}, {0, 0}), "16 bits"},
    };
    for (const Case& c : cases) {
        WavResult r = decodeWav(c.bytes);
        EXPECT_FALSE(r) << c.name;
        // The expected text needs to occur only somewhere in the message, so the wording around it
        // can change without breaking the table.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(Wav, LoadNamesTheFileInItsError) {
    // The path comes first in the message, so a failed load can be traced to its file.
    WavResult r = loadWav("/no/such/folder/hit.wav");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, "/no/such/folder/hit.wav: can't open the file");
}
