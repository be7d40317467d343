/*
 * Checks audio source components by what the engine's mixer puts out: a test sets up a source on
 * an object, plays it, mixes one or more frames into a buffer and compares the sample values.
 * Settings travel from the component to its voice in the mixer, and from there into the mix. Clips
 * are constant levels made in memory, small WAV files written to a temporary folder, or the game's
 * theme. Tests that load scene files or look up the type by name register the audio types first.
 * Mixing moves the voices on, while an engine frame moves the clock and the decoding of long
 * clips, so the order of the two matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/device/ogg.h"
#include "engine/device/scene/audio_source.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "engine/scene/registry.h"
#include "tests/engine/store/temp_dir.h"

using namespace eng;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    // Some tests provoke warnings and errors, so the log stays off stderr while a test runs and is
    // switched back on for the tests after it.
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }

    Mixer& mixer() { return engine.service<AudioService>().mixer(); }
    // A constant level at the mixer's own 48 kHz needs no resampling, so whichever of the 100
    // frames is read, the output is the level times the volume.
    AudioClipId clip(float level) {
        return mixer().addClip(AudioClip{48000, 1, std::vector<float>(100, level)});
    }
    // Mixes one stereo frame and returns its left sample. Each call moves playing voices on by one
    // frame, so two calls in a row read different places in a clip.
    float mixOne() {
        float out[2];
        mixer().mix(out, 1);
        return out[0];
    }
    void frame() {
        engine.virtualClock()->advance(1.0 / 60);
        engine.frame();
    }

    Engine engine;
};

} // namespace

TEST_F(AudioSourceTest, PlaysItsClipOnTheEnginesMixer) {
    Object& music = engine.scene().createObject("Music");
    auto& source = music.addComponent<AudioSource>();
    source.setClip(clip(0.5f));
    source.setVolume(0.5f);
    source.setLoop(true);
    source.play();
    EXPECT_TRUE(source.isPlaying());
    // Clip level 0.5 times volume 0.5.
    EXPECT_FLOAT_EQ(mixOne(), 0.25f);
    EXPECT_TRUE(mixer().loop(source.voice()));
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(mixOne(), 0.0f);
}

// A scene file sets the fields before the object wakes; waking applies them within limits.
TEST_F(AudioSourceTest, SettingsMadeBeforeWakingApplyWithinLimits) {
    Object& sound = engine.scene().createObject("Hit");
    // The object is made inactive before the component is added, so the source does not wake and
    // has no voice yet.
    sound.setActive(false);
    auto& source = sound.addComponent<AudioSource>();
    EXPECT_FALSE(source.voice());
    source.setClip(clip(0.8f));
    source.setVolume(4.0f);
    source.setPitch(-2.0f);
    // Collects the log from here on, so the refusal to play can be checked by its text.
    CaptureSink log;
    source.play();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "audio: can't play the disabled audio source on \"Hit\""));

    sound.setActive(true);
    ASSERT_TRUE(source.voice());
    // Volume 4 comes down to 1 and pitch -2 comes up to 0, once the source has woken.
    EXPECT_EQ(source.volume(), 1.0f);
    EXPECT_EQ(source.pitch(), 0.0f);
    source.setPitch(1.0f);
    source.play();
    // The limited volume of 1 leaves the clip's 0.8 unchanged; at the requested 4 it would have
    // been 3.2.
    EXPECT_FLOAT_EQ(mixOne(), 0.8f);
}

TEST_F(AudioSourceTest, DeactivatingStopsAndDisabledSourcesRefuseToPlay) {
    Object& o = engine.scene().createObject("Engine hum");
    auto& source = o.addComponent<AudioSource>();
    source.setClip(clip(0.5f));
    source.play();
    o.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    o.setActive(true);
    // The object is active again here, so the refusal below can only come from the component's own
    // enabled flag.
    source.setEnabled(false);
    source.play();
    EXPECT_FALSE(source.isPlaying());
    source.setEnabled(true);
    source.play();
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, ClonesGetTheirOwnSourceAndDestroyGivesItBack) {
    Object& original = engine.scene().createObject("Horn");
    auto& source = original.addComponent<AudioSource>();
    source.setClip(clip(0.5f));
    source.setVolume(0.5f);

    Object& copy = engine.scene().instantiate(original);
    auto* cloned = copy.getComponent<AudioSource>();
    ASSERT_NE(cloned, nullptr);
    // The clone shares the clip but not the voice. With a shared voice, playing or destroying the
    // clone would also act on the original.
    EXPECT_NE(cloned->voice(), source.voice());
    EXPECT_EQ(cloned->volume(), 0.5f);
    EXPECT_EQ(cloned->clip(), source.clip());
    cloned->play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(mixOne(), 0.25f);

    // The id is copied first, because the component must not be touched once its object is
    // destroyed.
    const AudioSourceId voice = cloned->voice();
    engine.scene().destroy(copy);
    // The mixer is asked only after a frame, so the check holds whether the object goes at once or
    // when the frame runs.
    frame();
    EXPECT_FALSE(mixer().hasSource(voice));
    EXPECT_EQ(mixOne(), 0.0f);
    EXPECT_TRUE(mixer().hasSource(source.voice()));
}

TEST_F(AudioSourceTest, SceneEventsCanPlayAndStopIt) {
    // The second call must add nothing: the field count below would show fields registered twice.
    registerAudioTypes();
    registerAudioTypes();
    const TypeInfo* type = registry().find("AudioSource");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->field("volume"), nullptr);
    EXPECT_EQ(type->fields.size(), 5u); // clip, volume, pitch, loop, maxVoices: once each
    auto& source = engine.scene().createObject("Bell").addComponent<AudioSource>();
    source.setClip(clip(0.5f));
    // Operations are found by name in the type's entry and called with an empty argument list.
    type->op("Play")->call(source, {});
    EXPECT_TRUE(source.isPlaying());
    type->op("Stop")->call(source, {});
    EXPECT_FALSE(source.isPlaying());
}

namespace {

// A 16-bit mono WAV of the given samples.
std::string wavBytes(const std::vector<std::int16_t>& samples) {
    // Both helpers write the low byte first, whatever the machine's own byte order: 22050 is
    // 0x5622 and becomes 22 56 00 00.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (std::int16_t s : samples)
        data += u16(static_cast<std::uint16_t>(s));
    // The 36 counts what follows the size field apart from the samples: 4 bytes of "WAVE", 24 of
    // the format chunk and 8 of the data chunk's header. Four samples make 8 bytes of data and a
    // size of 44. The byte rate of 44100 is 22050 frames of 2 bytes, so it must change along with
    // the rate.
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) +
           u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16) + "data" +
           u32(static_cast<std::uint32_t>(data.size())) + data;
}

// clipJson goes in as it is, so a file name must bring its own quotes, while a number or null
// needs none. Gong always names sounds/bell.wav, so a test must write that file for Gong to load.
std::string sceneWithClip(const std::string& clipJson) {
    return R"({"objects": [{"name": "Bell", "components": [{"type": "AudioSource", "fields": {"clip": )" +
           clipJson +
           R"(}}]}, {"name": "Gong", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/bell.wav"}}]}]})";
}

} // namespace

// Scene files name clips by their WAV files in the content folder; every field naming one
// file shares one clip, and a file that can't be used fails the whole file, naming the field.
TEST_F(AudioSourceTest, SceneFilesNameClipsByTheirFiles) {
    registerAudioTypes();
    test::TempDir content;
    std::filesystem::create_directories(content / "sounds");
    test::writeFile(content / "sounds/bell.wav", wavBytes({0, 8192, 16384, 8192}));
    test::writeFile(content / "notes.wav", "not a sound");
    SceneSettings settings;
    settings.contentFolder = content.path();

    ASSERT_EQ(loadScene(engine.scene(), sceneWithClip("\"sounds/bell.wav\""), settings), std::nullopt);
    auto* bell = engine.scene().find("Bell")->getComponent<AudioSource>();
    auto* gong = engine.scene().find("Gong")->getComponent<AudioSource>();
    ASSERT_TRUE(bell->clip());
    // Equal ids show that the file was loaded once for both objects.
    EXPECT_EQ(bell->clip(), gong->clip());
    bell->play();
    // The file's first sample is 0; this call also moves the voice on to the next output frame.
    EXPECT_FLOAT_EQ(mixOne(), 0.0f);
    float out[2];
    mixer().mix(out, 1);
    // One output frame later the voice stands 22050 / 48000, about 0.459, of the way from sample 0
    // to sample 8192, which is 0.25 of full scale. Linear interpolation gives about 0.115.
    EXPECT_NEAR(out[0], 0.25f * 22050 / 48000, 1e-4f) << "the file's samples, resampled";

    struct Case {
        std::string clip, error;
    } cases[] = {
        {"\"sounds/none.wav\"", "can't open the file"},
        {"\"notes.wav\"", "not a WAV file"},
        {"3", "expected audio clip (a file path inside the content folder, or null), got 3"},
    };
    // Bell and Gong from the first load are still in the scene, so the count is compared with this
    // number and not with zero.
    const std::size_t roots = engine.scene().roots().size();
    for (const Case& c : cases) {
        auto error = loadScene(engine.scene(), sceneWithClip(c.clip), settings, "bells.json");
        ASSERT_TRUE(error) << c.clip;
        EXPECT_NE(error->find("AudioSource.clip: "), std::string::npos) << *error;
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
        EXPECT_EQ(engine.scene().roots().size(), roots) << "nothing of a faulty file is built";
    }
    const char* quiet =
        R"({"objects": [{"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"clip": null}}]}]})";
    ASSERT_EQ(loadScene(engine.scene(), quiet, settings), std::nullopt);
    // Null is a valid value and leaves the source without a clip, where a wrong type such as 3 is
    // an error.
    EXPECT_FALSE(engine.scene().find("Quiet")->getComponent<AudioSource>()->clip());
}

// An Ogg clip plays from the moment it is loaded: its first half second is there at once and
// the rest arrives over the next frames, ahead of the voice playing it, until the clip is
// exactly the whole decode.
TEST_F(AudioSourceTest, AnOggClipPlaysAtOnceAndIsDecodedOverTheNextFrames) {
    const std::filesystem::path theme =
        std::filesystem::path(std::getenv("SCRAP_SOURCE_DIR")) / "content/sounds/theme.ogg";
    AudioService& audio = engine.service<AudioService>();
    std::string error;
    AudioClipId id = audio.clipFromFile(theme, &error);
    ASSERT_TRUE(id) << error;
    EXPECT_EQ(audio.clipFromFile(theme), id) << "one clip per file";
    EXPECT_EQ(audio.decoding(), 1u) << "a six-second loop is not decoded while the scene loads";

    // The voice is made directly on the mixer, so no component takes part in this test.
    AudioSourceId voice = mixer().createSource();
    mixer().setClip(voice, id);
    mixer().play(voice);
    std::vector<float> out(2 * 800);
    bool heard = false;
    // Thirty rounds of 800 frames play 24000 frames, half a second, while the engine frames
    // between them decode the rest of the file.
    for (int f = 0; f < 30; ++f) {
        mixer().mix(out.data(), 800); // a sixtieth of a second at 48 kHz
        heard = heard || std::any_of(out.begin(), out.end(), [](float s) { return s != 0; });
        frame();
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(audio.decoding(), 0u);

    // Done, the clip sounds sample for sample like the whole file decoded at once.
    WavResult whole = loadAudioFile(theme);
    ASSERT_TRUE(whole) << whole.error;
    // A second mixer plays the fully decoded file from its start, with nothing else in its mix.
    Mixer reference;
    AudioSourceId ref = reference.createSource();
    reference.setClip(ref, reference.addClip(*whole.clip));
    reference.play(ref);
    // Playing again must start the clip from its beginning; carrying on from half a second in
    // would shift the two outputs against each other.
    mixer().play(voice);
    std::vector<float> ours(2 * 48000), theirs(2 * 48000);
    mixer().mix(ours.data(), 48000);
    reference.mix(theirs.data(), 48000);
    EXPECT_EQ(ours, theirs);
}

TEST_F(AudioSourceTest, ADamagedOggFileFailsItsSceneFileWithTheReason) {
    registerAudioTypes();
    test::TempDir content;
    std::filesystem::create_directories(content / "sounds");
    // Gong's file is valid, so only Bell's broken one can make the load fail.
    test::writeFile(content / "sounds/bell.wav", wavBytes({0, 8192}));
    // The file has the mark that opens an Ogg page but no valid page after it, so it gets past a
    // check of the first four bytes and fails in the decoder.
    test::writeFile(content / "sounds/broken.ogg", std::string("OggS") + std::string(60, '\x01'));
    SceneSettings settings;
    settings.contentFolder = content.path();
    auto error = loadScene(engine.scene(), sceneWithClip("\"sounds/broken.ogg\""), settings, "bells.json");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("broken.ogg: not Ogg Vorbis, or a damaged stream"), std::string::npos) << *error;
}
