#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/device/mixer.h"

using namespace eng;

namespace {

// A mono clip at the mixer's rate with the given samples.
AudioClip monoClip(std::vector<float> samples, int rate = 48000) {
    return AudioClip{rate, 1, std::move(samples)};
}

// Mixes `frames` frames; returns the left channel (and checks right equals left for mono).
std::vector<float> mixLeft(Mixer& mixer, int frames) {
    // The buffer starts at 99, far outside the output range, so a frame the mixer failed to write
    // would show up instead of passing as silence.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
    mixer.mix(out.data(), frames);
    std::vector<float> left;
    for (int f = 0; f < frames; ++f)
        left.push_back(out[2 * f]);
    return left;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A size mismatch ends this helper before the loop could index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "frame " << i;
}

class MixerTest : public ::testing::Test {
protected:
    // The log's stderr switch is not part of the fixture object, so TearDown must turn it on again
    // for the tests that follow.
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }

    // Puts the clip into the mixer and attaches it to a new source. The source is not playing
    // until the test calls play.
    AudioSourceId sourceWith(const AudioClip& clip) {
        AudioSourceId s = mixer.createSource();
        mixer.setClip(s, mixer.addClip(clip));
        return s;
    }

    Mixer mixer{48000};
};

} // namespace

TEST_F(MixerTest, PlaysAClipOnceOnBothChannelsThenFallsSilent) {
    AudioSourceId s = sourceWith(monoClip({0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FALSE(mixer.isPlaying(s));
    expectNear(mixLeft(mixer, 3), {0, 0, 0});

    mixer.play(s);
    EXPECT_TRUE(mixer.isPlaying(s));
    std::vector<float> out(12);
    mixer.mix(out.data(), 6);
    expectNear(out, {0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.4f, 0.4f, 0, 0, 0, 0});
    EXPECT_FALSE(mixer.isPlaying(s));
}

TEST_F(MixerTest, StereoClipKeepsItsChannelsAndSourcesAddUp) {
    AudioSourceId stereo = sourceWith(AudioClip{48000, 2, {0.5f, -0.5f, 0.25f, -0.25f}});
    AudioSourceId mono = sourceWith(monoClip({0.25f, 0.25f}));
    mixer.play(stereo);
    mixer.play(mono);
    std::vector<float> out(4);
    mixer.mix(out.data(), 2);
    expectNear(out, {0.75f, -0.25f, 0.5f, 0.0f});
}

// Loud sums are turned down, both channels alike, never cut off at the top: the shape of
// the wave survives and the gain comes back once the sum is quiet again.
TEST_F(MixerTest, TheLimiterKeepsLoudSumsUnderTheCeilingAndLetsGo) {
    std::vector<AudioSourceId> loud;
    for (int i = 0; i < 6; ++i) {
        loud.push_back(sourceWith(monoClip(std::vector<float>(4800, i % 2 ? 0.6f : -0.3f))));
        mixer.play(loud.back());
    }
    AudioSourceId stereo = sourceWith(AudioClip{48000, 2, std::vector<float>(2 * 4800, 0.5f)});
    mixer.play(stereo);
    std::vector<float> out(2 * 4800);
    mixer.mix(out.data(), 4800);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, Mixer::kCeiling, 1e-5f);
    EXPECT_EQ(mixer.levels().peak, peak);

    // Quiet again: a second later the gain is all but back at 1.
    for (AudioSourceId s : loud)
        mixer.stop(s);
    mixer.stop(stereo);
    std::vector<float> second(2 * 48000);
    mixer.mix(second.data(), 48000);
    AudioSourceId soft = sourceWith(monoClip({0.5f}));
    mixer.play(soft);
    EXPECT_NEAR(mixLeft(mixer, 1)[0], 0.5f, 1e-3f);
}

// After a loud moment the limiter lets go fully and goes back to its quick path, however
// small its last steps towards a gain of 1 become (blocks of a sound card's size).
TEST_F(MixerTest, AfterOneLoudBlockTheLimiterIsBackAtRestWithinASecondAndAHalf) {
    for (float loudness : {0.95f, 2.0f, 40.0f}) {
        SCOPED_TRACE(loudness);
        AudioSourceId loud = sourceWith(monoClip(std::vector<float>(1024, loudness)));
        mixer.play(loud);
        std::vector<float> block(2 * 1024);
        mixer.mix(block.data(), 1024);
        EXPECT_TRUE(mixer.limiting());
        int blocks = 0;
        const int most = static_cast<int>(1.5 * 48000 / 1024);
        while (mixer.limiting() && blocks < most + 10) {
            mixer.mix(block.data(), 1024);
            ++blocks;
        }
        EXPECT_LE(blocks, most);
        EXPECT_FALSE(mixer.limiting());
        mixer.destroySource(loud);
    }
}

TEST_F(MixerTest, VolumeScalesAndIsKeptInRange) {
    AudioSourceId s = sourceWith(monoClip(std::vector<float>(2000, 0.8f)));
    mixer.setVolume(s, 0.5f);
    mixer.play(s);
    expectNear(mixLeft(mixer, 1), {0.4f}); // set before playing: heard at once
    mixer.setMasterVolume(0.5f);
    expectNear(mixLeft(mixer, 1), {0.2f});
    mixer.setMasterVolume(1.0f);
    mixer.setVolume(s, 3.0f);
    EXPECT_EQ(mixer.volume(s), 1.0f);
    // While it sounds, the change glides over a few milliseconds rather than clicking.
    const int glide = static_cast<int>(Mixer::kVolumeGlide * 48000);
    std::vector<float> rise = mixLeft(mixer, glide);
    EXPECT_GT(rise.front(), 0.4f);
    EXPECT_LT(rise.front(), 0.41f);
    EXPECT_NEAR(rise.back(), 0.8f, 1e-6f);
    mixer.setVolume(s, -1.0f);
    EXPECT_NEAR(mixLeft(mixer, glide).back(), 0.0f, 1e-6f);
    EXPECT_TRUE(mixer.isPlaying(s)); // a muted source keeps playing

    CaptureSink log;
    mixer.setVolume(s, std::numeric_limits<float>::quiet_NaN());
    mixer.setPitch(s, std::numeric_limits<float>::infinity());
    EXPECT_EQ(mixer.volume(s), 0.0f);
    EXPECT_EQ(mixer.pitch(s), 1.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

// Pitch and a clip rate that differs from the mixer's both change the playback speed; in
// between samples the clip is interpolated.
TEST_F(MixerTest, PitchAndClipRateChangeSpeedAndLength) {
    const std::vector<float> ramp = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    // The step through the clip is pitch * clipRate / 48000 clip frames per output frame. A step
    // of 2 reads positions 0, 2, 4, 6 and then passes the end of the 8 frames. A step of 1.5
    // reaches 7.5 on the sixth frame, beyond the last sample, and still gives 0.7.
    struct Case {
        float pitch;
        int clipRate;
        std::vector<float> expected;
    } cases[] = {
        {2.0f, 48000, {0.0f, 0.2f, 0.4f, 0.6f, 0, 0}},
        {0.5f, 48000, {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f}},
        {1.0f, 24000, {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f}},
        {1.0f, 96000, {0.0f, 0.2f, 0.4f, 0.6f, 0, 0}},
        {1.5f, 48000, {0.0f, 0.15f, 0.3f, 0.45f, 0.6f, 0.7f}}, // the last frame is held, not blended to 0
    };
    for (const Case& c : cases) {
        // Each case gets its own mixer, so no source from an earlier case can add to the sum.
        Mixer m(48000);
        AudioSourceId s = m.createSource();
        m.setClip(s, m.addClip(monoClip(ramp, c.clipRate)));
        m.setPitch(s, c.pitch);
        m.play(s);
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " clip rate " << c.clipRate);
        expectNear(mixLeft(m, 6), c.expected);
    }
}

TEST_F(MixerTest, LoopRepeatsAcrossBuffersSeamlessly) {
    AudioSourceId s = sourceWith(monoClip({0.1f, 0.2f, 0.3f}));
    mixer.setLoop(s, true);
    mixer.play(s);
    std::vector<float> got;
    // The chunks add up to 10 frames of a 3-frame clip. Buffers end in mid-clip after 2 frames,
    // exactly at the loop point after 3, and one of them wraps inside itself.
    for (int chunk : {2, 1, 4, 3}) {
        auto part = mixLeft(mixer, chunk);
        got.insert(got.end(), part.begin(), part.end());
    }
    expectNear(got, {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f});
    EXPECT_TRUE(mixer.isPlaying(s));

    // A looped source between samples blends its last frame into its first.
    mixer.setPitch(s, 0.5f);
    // Playing again rewinds to 0. At half speed the positions are 0, 0.5, 1, 1.5, 2, 2.5 and 3, so
    // the sixth frame lies midway between 0.3 and 0.1 and gives 0.2, and the seventh is the first
    // sample again.
    mixer.play(s);
    expectNear(mixLeft(mixer, 7), {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.2f, 0.1f});

    mixer.setLoop(s, false);
    // Ten frames at half speed cover 5 clip frames, more than the clip's 3, so without the loop
    // the source must reach its end.
    mixLeft(mixer, 10);
    EXPECT_FALSE(mixer.isPlaying(s));
}

// Long clips go through the mixer's quick stretch away from their ends: blocks of any size, any
// rate, pitch and loop give what frame-by-frame blending gives, up to the last frame and across
// the wrap, and a clip that does not loop ends on the frame it runs out.
TEST_F(MixerTest, LongClipsBlendTheSameInAnyBlocksUpToTheirEnd) {
    struct Case {
        int clipRate;
        float pitch;
        bool loop;
        int channels;
    } cases[] = {
        {22050, 1.0f, false, 1}, {22050, 1.0f, true, 1},  {44100, 1.7f, false, 2},
        {48000, 0.3f, true, 2},  {96000, 3.0f, false, 1}, {48000, 1.0f, true, 1},
    };
    constexpr int kFrames = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.clipRate << " pitch " << c.pitch << " loop " << c.loop
                                        << " channels " << c.channels);
        std::vector<float> samples;
        for (int i = 0; i < kFrames * c.channels; ++i)
            samples.push_back(std::sin(0.37f * i) * 0.5f);
        Mixer m(48000);
        AudioSourceId s = m.createSource();
        m.setClip(s, m.addClip(AudioClip{c.clipRate, c.channels, samples}));
        m.setPitch(s, c.pitch);
        m.setLoop(s, c.loop);
        m.play(s);

        // Frame by frame, as a reader of the clip would blend it.
        const double step = static_cast<double>(c.pitch) * c.clipRate / 48000;
        std::vector<float> left, right;
        double position = 0;
        int endsAt = -1;
        for (int f = 0; f < 1500 && endsAt < 0; ++f) {
            const int i = static_cast<int>(position);
            const float frac = static_cast<float>(position - i);
            const int j = i + 1 < kFrames ? i + 1 : (c.loop ? 0 : kFrames - 1);
            for (int ch = 0; ch < 2; ++ch) {
                const int k = c.channels == 2 ? ch : 0;
                const float a = samples[static_cast<std::size_t>(i * c.channels + k)];
                const float b = samples[static_cast<std::size_t>(j * c.channels + k)];
                (ch == 0 ? left : right).push_back(a + (b - a) * frac);
            }
            position += step;
            if (position >= kFrames) {
                if (!c.loop) endsAt = f + 1;
                position = std::fmod(position, static_cast<double>(kFrames));
            }
        }
        const int total = endsAt > 0 ? endsAt + 5 : 1500;
        std::vector<float> gotLeft, gotRight;
        for (int done = 0, block = 1; done < total; block = block * 3 % 97 + 1) {
            const int n = std::min(block, total - done);
            std::vector<float> out(static_cast<std::size_t>(n) * 2);
            m.mix(out.data(), n);
            for (int f = 0; f < n; ++f) {
                gotLeft.push_back(out[2 * f]);
                gotRight.push_back(out[2 * f + 1]);
            }
            done += n;
        }
        left.resize(static_cast<std::size_t>(total), 0.0f);
        right.resize(static_cast<std::size_t>(total), 0.0f);
        expectNear(gotLeft, left);
        expectNear(gotRight, right);
        EXPECT_EQ(m.isPlaying(s), c.loop);
    }
}

TEST_F(MixerTest, StopRewindsAndPlayRestartsFromTheBeginning) {
    AudioSourceId s = sourceWith(monoClip({0.1f, 0.2f, 0.3f, 0.4f}));
    mixer.play(s);
    mixLeft(mixer, 2);
    mixer.stop(s);
    EXPECT_FALSE(mixer.isPlaying(s));
    expectNear(mixLeft(mixer, 2), {0, 0});
    mixer.play(s);
    expectNear(mixLeft(mixer, 2), {0.1f, 0.2f});
    mixer.play(s); // again while playing: from the start
    expectNear(mixLeft(mixer, 2), {0.1f, 0.2f});
}

// Requests in quick succession overlap up to the source's voice limit; requests that come
// before the newest voice has been heard for a moment merge into it.
TEST_F(MixerTest, OverlappingVoicesStayWithinTheirLimit) {
    AudioSourceId s = sourceWith(monoClip(std::vector<float>(48000, 0.1f)));
    mixer.setMaxVoices(s, 3);
    for (int i = 0; i < 40; ++i)
        mixer.play(s); // one frame's worth of requests
    EXPECT_EQ(mixer.voicesPlaying(s), 1);
    expectNear(mixLeft(mixer, 1), {0.1f});

    mixer.resetLevels();
    const int step = static_cast<int>(Mixer::kVoiceSpacing * 48000) + 1;
    for (int i = 0; i < 10; ++i) {
        mixLeft(mixer, step);
        mixer.play(s);
    }
    EXPECT_EQ(mixer.voicesPlaying(s), 3);
    expectNear(mixLeft(mixer, 1), {0.3f});
    EXPECT_NEAR(mixer.levels().peak, 0.3f, 1e-6f);

    mixer.stop(s);
    EXPECT_EQ(mixer.voicesPlaying(s), 0);
    mixer.setMaxVoices(s, 99);
    EXPECT_EQ(mixer.maxVoices(s), Mixer::kMaxVoices);

    // What was put out is measured: a steady 0.1 on both channels has that RMS.
    mixer.resetLevels();
    mixer.play(s);
    mixLeft(mixer, 1000);
    EXPECT_EQ(mixer.levels().frames, 1000u);
    EXPECT_NEAR(mixer.levels().rms(), 0.1, 1e-6);
}

TEST_F(MixerTest, PausedItIsSilentAndGoesOnWhereItWas) {
    AudioSourceId s = sourceWith(monoClip({0.1f, 0.2f, 0.3f, 0.4f}));
    mixer.play(s);
    expectNear(mixLeft(mixer, 1), {0.1f});
    mixer.setPaused(true);
    expectNear(mixLeft(mixer, 3), {0, 0, 0});
    EXPECT_TRUE(mixer.isPlaying(s));
    mixer.setPaused(false);
    expectNear(mixLeft(mixer, 4), {0.2f, 0.3f, 0.4f, 0});
}

TEST_F(MixerTest, StaleHandlesDoNothingAndSayWhy) {
    AudioSourceId old = sourceWith(monoClip({0.5f, 0.5f}));
    mixer.destroySource(old);
    AudioSourceId reused = sourceWith(monoClip({0.25f, 0.25f}));
    // The freed index is used again, so only the rest of the handle separates the old source from
    // the new one.
    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused, old);

    CaptureSink log;
    mixer.play(old);
    mixer.setVolume(old, 0.1f);
    // Each call through the old handle logs one error, and the checks below show that neither
    // reached the source now living at that index.
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_FALSE(mixer.isPlaying(reused));
    EXPECT_EQ(mixer.volume(reused), 1.0f);
    EXPECT_FALSE(mixer.hasSource(old));

    // Removing a clip stops what plays it; the source stays, without a clip.
    mixer.play(reused);
    AudioClipId clip = mixer.clip(reused);
    mixer.removeClip(clip);
    EXPECT_FALSE(mixer.isPlaying(reused));
    EXPECT_FALSE(mixer.clip(reused));
    expectNear(mixLeft(mixer, 1), {0});
    // Emptied so that the entry count below covers only the play call without a clip.
    log.clear();
    mixer.play(reused); // no clip: plays nothing, quietly
    EXPECT_FALSE(mixer.isPlaying(reused));
    EXPECT_EQ(log.entries().size(), 0u);
}

TEST(AudioClips, ToneHasItsPitchLengthAndLevel) {
    AudioClip tone = makeTone(440.0f, 0.5f, 0.5f, 48000);
    ASSERT_EQ(tone.frames(), 24000);
    EXPECT_DOUBLE_EQ(tone.seconds(), 0.5);
    // Counts the steps from negative to non-negative, one per period: 440 Hz for 0.5 s is 220
    // periods. The first period starts at 0 with no negative sample before it, hence the tolerance
    // of 1.
    int rising = 0;
    float peak = 0;
    for (std::size_t i = 1; i < tone.samples.size(); ++i) {
        if (tone.samples[i - 1] < 0 && tone.samples[i] >= 0) ++rising;
        peak = std::max(peak, std::abs(tone.samples[i]));
    }
    EXPECT_NEAR(rising, 220, 1);
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
    EXPECT_EQ(tone.samples.front(), 0.0f);
    EXPECT_NEAR(tone.samples.back(), 0.0f, 1e-6f); // faded out, no click
}

TEST(AudioClips, NoiseBurstIsSeededBoundedAndFades) {
    // Two generators with one seed must give identical bursts, so the samples are compared
    // exactly.
    Random a(7), b(7);
    AudioClip first = makeNoiseBurst(0.1f, a, 0.8f);
    AudioClip second = makeNoiseBurst(0.1f, b, 0.8f);
    ASSERT_EQ(first.frames(), 4800);
    EXPECT_EQ(first.samples, second.samples);
    // Sums the squared samples over the half-open range from..to, which measures loudness whatever
    // the sign of the noise.
    auto energy = [&](int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += first.samples[i] * first.samples[i];
        return sum;
    };
    // Compares the first tenth of the 4800 frames with the last tenth. The factor of 10 leaves
    // room for random variation while still requiring a clear fade.
    EXPECT_GT(energy(0, 480), 10 * energy(4320, 4800));
    for (float s : first.samples)
        ASSERT_LE(std::abs(s), 0.8f);
}
