#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/device/scene/audio_source.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

using namespace eng;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }

    Mixer& mixer() { return engine.service<AudioService>().mixer(); }
    AudioClipId clip(float level) {
        return mixer().addClip(AudioClip{48000, 1, std::vector<float>(100, level)});
    }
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
    EXPECT_FLOAT_EQ(mixOne(), 0.25f);
    EXPECT_TRUE(mixer().loop(source.voice()));
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(mixOne(), 0.0f);
}

// A scene file sets the fields before the object wakes; waking applies them within limits.
TEST_F(AudioSourceTest, SettingsMadeBeforeWakingApplyWithinLimits) {
    Object& sound = engine.scene().createObject("Hit");
    sound.setActive(false);
    auto& source = sound.addComponent<AudioSource>();
    EXPECT_FALSE(source.voice());
    source.setClip(clip(0.8f));
    source.setVolume(4.0f);
    source.setPitch(-2.0f);
    CaptureSink log;
    source.play();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "audio: can't play the disabled audio source on \"Hit\""));

    sound.setActive(true);
    ASSERT_TRUE(source.voice());
    EXPECT_EQ(source.volume(), 1.0f);
    EXPECT_EQ(source.pitch(), 0.0f);
    source.setPitch(1.0f);
    source.play();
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
    EXPECT_NE(cloned->voice(), source.voice());
    EXPECT_EQ(cloned->volume(), 0.5f);
    EXPECT_EQ(cloned->clip(), source.clip());
    cloned->play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(mixOne(), 0.25f);

    const AudioSourceId voice = cloned->voice();
    engine.scene().destroy(copy);
    frame();
    EXPECT_FALSE(mixer().hasSource(voice));
    EXPECT_EQ(mixOne(), 0.0f);
    EXPECT_TRUE(mixer().hasSource(source.voice()));
}

TEST_F(AudioSourceTest, SceneEventsCanPlayAndStopIt) {
    registerAudioTypes();
    registerAudioTypes();
    const TypeInfo* type = registry().find("AudioSource");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->field("volume"), nullptr);
    EXPECT_EQ(type->fields.size(), 5u); // clip, volume, pitch, loop, maxVoices: once each
    auto& source = engine.scene().createObject("Bell").addComponent<AudioSource>();
    source.setClip(clip(0.5f));
    type->op("Play")->call(source, {});
    EXPECT_TRUE(source.isPlaying());
    type->op("Stop")->call(source, {});
    EXPECT_FALSE(source.isPlaying());
}
