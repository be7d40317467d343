// The game's sounds ship as Ogg Vorbis: each must decode to what scripts/make-sounds renders
// (same rate and length, peak and loudness within a few percent), in pieces as well as
// whole, and a damaged file must give an error, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/device/ogg.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Needs SCRAP_SOURCE_DIR in the environment, naming the folder that holds content/sounds.
fs::path contentSounds() {
    return fs::path(std::getenv("SCRAP_SOURCE_DIR")) / "content/sounds";
}

struct Measure {
    float peak = 0;
    double rms = 0;
};
// Runs over the samples of all channels together, so peak and RMS are one figure per clip. The
// squares are summed as double, because a float sum over a long clip would lose the small terms.
// Samples 0.5 and -1 give a peak of 1 and an RMS of sqrt(1.25 / 2), about 0.79; an empty clip
// gives 0 for both.
Measure measure(const AudioClip& c) {
    Measure m;
    double sum = 0;
    for (float s : c.samples) {
        m.peak = std::max(m.peak, std::abs(s));
        sum += static_cast<double>(s) * s;
    }
    m.rms = c.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(c.samples.size()));
    return m;
}

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::string error;
    auto b = readAudioBytes(file, &error);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return one. After a failure the caller goes on with an empty vector.
    EXPECT_TRUE(b) << error;
    return b ? *b : std::vector<std::uint8_t>{};
}

} // namespace

TEST(OggSounds, EveryClipSoundsLikeItsRender) {
    const char* renders = std::getenv("SCRAP_SOUND_RENDERS");
    ASSERT_TRUE(renders) << "SCRAP_SOUND_RENDERS names the folder of scripts/make-sounds --wav";
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(contentSounds())) {
        if (entry.path().extension() != ".ogg") continue;
        ++clips;
        const std::string name = entry.path().stem().string();
        WavResult ogg = loadAudioFile(entry.path());
        WavResult wav = loadAudioFile(fs::path(renders) / (name + ".wav"));
        ASSERT_TRUE(ogg) << ogg.error;
        ASSERT_TRUE(wav) << wav.error;
        EXPECT_EQ(ogg.clip->sampleRate, wav.clip->sampleRate) << name;
        EXPECT_EQ(ogg.clip->channels, wav.clip->channels) << name;
        EXPECT_EQ(ogg.clip->frames(), wav.clip->frames()) << name;
        const Measure o = measure(*ogg.clip), w = measure(*wav.clip);
        // Ratios make the tolerance relative to the render: a render peaking at 0.80 accepts 0.752
        // to 0.848.
        EXPECT_NEAR(o.peak / w.peak, 1.0, 0.06) << name << ": peak " << o.peak << " against " << w.peak;
        EXPECT_NEAR(o.rms / w.rms, 1.0, 0.03) << name << ": RMS " << o.rms << " against " << w.rms;
    }
    // Without the count an empty folder would pass. Adding or removing a clip means changing this
    // number.
    EXPECT_EQ(clips, 12);
}

TEST(OggSounds, DecodingInPiecesGivesTheWholeDecode) {
    const std::vector<std::uint8_t> bytes = bytesOf(contentSounds() / "theme.ogg");
    WavResult whole = decodeOgg(bytes);
    ASSERT_TRUE(whole) << whole.error;
    std::string error;
    auto d = OggDecoder::open(bytes, &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->frames(), static_cast<std::size_t>(whole.clip->frames()));
    // One float per frame, so the comparison at the end holds for a mono clip only.
    std::vector<float> pieces(d->frames());
    std::size_t at = 0;
    for (int piece : {1, 700, 4096, 13}) {
        at += static_cast<std::size_t>(d->decode(pieces.data() + at, piece));
        EXPECT_EQ(d->decoded(), at);
    }
    // Decode returns 0 at the end, which ends the loop. The last request may exceed what is left,
    // and the buffer has room for exactly d->frames() frames.
    while (int n = d->decode(pieces.data() + at, 10000))
        at += static_cast<std::size_t>(n);
    EXPECT_TRUE(d->done());
    EXPECT_EQ(at, d->frames());
    EXPECT_EQ(pieces, whole.clip->samples);
}

TEST(OggSounds, DamagedStreamsGiveAnErrorThatSaysWhat) {
    const std::vector<std::uint8_t> good = bytesOf(contentSounds() / "coin.ogg");
    // n must not exceed good.size().
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    };
    std::vector<std::uint8_t> scrambled = good;
    // The first 40 bytes stay intact, so the start still reads as Ogg and the error expected is
    // the one for a damaged stream.
    for (std::size_t i = 40; i < 200 && i < scrambled.size(); ++i)
        scrambled[i] ^= 0x5a;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not an Ogg file"},
        {"a WAV", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not an Ogg file"},
        {"only the first page", cut(60), "damaged stream"},
        {"headers scrambled", scrambled, "damaged stream"},
    };
    for (const Case& c : cases) {
        WavResult r = decodeOgg(c.bytes);
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    // Cut off after its headers: what is there plays, the rest is silence, nothing breaks.
    WavResult half = decodeOgg(cut(good.size() / 2));
    // Refusing the cut file is accepted too; only a clip that does come back must have frames.
    if (half) {
        EXPECT_GT(half.clip->frames(), 0);
    }
    WavResult missing = loadAudioFile(contentSounds() / "none.ogg");
    EXPECT_NE(missing.error.find("none.ogg: can't open the file"), std::string::npos) << missing.error;
}
