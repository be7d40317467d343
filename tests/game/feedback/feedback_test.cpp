// Named haptics, effects and sounds: first entry wins, missing names are logged and do
// nothing.

#include <gtest/gtest.h>

#include "engine/device/scene/audio_source.h"
#include "engine/scene/io/scene_file.h"
#include "game/core/game_manager.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/haptic_manager.h"
#include "game/feedback/vfx_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using eng::LogLevel;

// Gives each test a HapticManager attached to a host object. The host is created from the engine,
// which exists by then because the GameFixture base is built before this class's own members.
class Feedback : public ::testing::Test, public test::GameFixture {
protected:
    Feedback() {
        haptics.setHost(host);
        // Truck Attack is listed twice with different powers, so a lookup that took the last match
        // would vibrate with 99 instead of 40.
        haptics.haptics = {{"Truck Attack", 40}, {"Money Pickup", 15}, {"Truck Attack", 99}};
    }

    eng::Object& host = engine.scene().createObject("GameManager");
    HapticManager haptics;
};

TEST_F(Feedback, HapticsVibrateForTheFirstEntryWithTheName) {
    haptics.PlayHaptic("Truck Attack");
    haptics.PlayHaptic("Money Pickup");
    haptics.PlayHaptic("money pickup"); // names are case-sensitive
    EXPECT_EQ(vibrator.requests(), (std::vector<int>{40, 15}));
    EXPECT_EQ(log.entries(),
              (std::vector<eng::LogEntry>{{LogLevel::Warning, "Haptic money pickup not found!"}}));
}

TEST_F(Feedback, SwitchedOffHapticsIgnoreEveryRequestAndSwitchBackOn) {
    haptics.DisableVibration();
    haptics.PlayHaptic("Truck Attack");
    // An unknown name logs a warning while haptics are on. The log staying empty here shows that
    // the switch is tested before the name is looked up.
    haptics.PlayHaptic("No Such Haptic");
    EXPECT_TRUE(vibrator.requests().empty());
    EXPECT_TRUE(log.entries().empty());

    haptics.DisableVibration(); // the second call turns vibration back on
    haptics.PlayHaptic("Truck Attack");
    EXPECT_EQ(vibrator.requests(), std::vector<int>{40});
}

TEST_F(Feedback, EffectsAreClonedAtTheSceneRoot) {
    eng::Object& blast = engine.scene().createTemplate("Blast");
    eng::Object& other = engine.scene().createTemplate("Other");
    eng::Object& parent = engine.scene().createObject("Truck");
    (void)parent;
    VFX_Manager vfx;
    // The list holds a name used twice with different templates and an entry with no object.
    // Taking the first match gives a clone named Blast, taking the last would give Other.
    vfx.VFX_Effects = {{"CarExplosion", eng::Ref<eng::Object>(&blast)},
                       {"CarHit", {}},
                       {"CarExplosion", eng::Ref<eng::Object>(&other)}};

    eng::Ref<eng::Object> plain = vfx.SpawnVfx("CarExplosion", eng::Vec3(1, 2, 3));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "Blast");
    EXPECT_FALSE(plain->isTemplate());
    EXPECT_EQ(plain->transform().parent(), nullptr);
    EXPECT_LT(glm::distance(plain->transform().position(), eng::Vec3(1, 2, 3)), 1e-5f);

    eng::Ref<eng::Object> turned = vfx.SpawnVfx("CarExplosion", eng::Vec3(0), eng::Vec3(0, 90, 0));
    ASSERT_TRUE(turned);
    // Rotation is given as Euler angles in degrees: a yaw of 90 turns the forward direction from
    // +z to +x.
    EXPECT_LT(glm::distance(turned->transform().forward(), eng::Vec3(1, 0, 0)), 1e-5f);

    // An entry without an object and a name that is not listed both give an empty reference, so a
    // caller can tell them apart only by the warning. The texts are compared exactly, spelling
    // included.
    EXPECT_FALSE(vfx.SpawnVfx("CarHit", eng::Vec3(0)));
    EXPECT_FALSE(vfx.SpawnVfx("Missing", eng::Vec3(0), eng::Vec3(0)));
    EXPECT_EQ(log.entries(), (std::vector<eng::LogEntry>{{LogLevel::Warning, "Fvx not attached on CarHit"},
                                                         {LogLevel::Warning, "Vfx Missing Not Found!"}}));
}

TEST_F(Feedback, SoundsGetSourcesAndTheTogglesKeepMusicAndEffectsApart) {
    AudioManager audio;
    audio.setHost(host);
    // The numbers in an entry are its volume and pitch, followed by the loop flag. The source at
    // the end starts empty, and SetupSources fills it with an AudioSource that it adds to the
    // host.
    audio.sounds = {{"theme", {}, 0.8f, 1.0f, true, {}}, {"click", {}, 0.5f, 1.5f, false, {}}};
    audio.SetupSources();

    ASSERT_EQ(host.getComponents<eng::AudioSource>().size(), 2u);
    // These references can be taken only after SetupSources, because the entries have no source to
    // dereference before it.
    const eng::AudioSource& music = *audio.sounds[0].source;
    const eng::AudioSource& click = *audio.sounds[1].source;
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    EXPECT_TRUE(music.loop());
    EXPECT_FLOAT_EQ(click.pitch(), 1.5f);
    EXPECT_FALSE(click.loop());

    audio.ToggleSounds();
    EXPECT_TRUE(audio.SoundMuted);
    // Muting sets the volume of the source to 0 and leaves the entry's own volume alone, which is
    // how the second toggle can bring back 0.5 and 0.8.
    EXPECT_FLOAT_EQ(click.volume(), 0.0f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    audio.ToggleMusic();
    EXPECT_TRUE(audio.MusicMuted);
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FLOAT_EQ(click.volume(), 0.0f);
    audio.ToggleSounds();
    audio.ToggleMusic();
    EXPECT_FLOAT_EQ(click.volume(), 0.5f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);

    audio.PlayAudio("boom");
    audio.StopAudio("boom");
    // Playing and stopping an unknown name log the same warning, hence two.
    EXPECT_EQ(log.count(LogLevel::Warning, "Sound boom not found!"), 2);
}

TEST_F(Feedback, TheSceneFileFillsTheRegistriesInsideTheGameManager) {
    // The three registries are nested in the fields of the GameManager component. The effect names
    // its template by id, as #blast, while the clone is recognised below by the template's name,
    // Blast.
    const char* scene = R"({
      "templates": [ { "id": "blast", "name": "Blast" } ],
      "objects": [ { "name": "Managers", "components": [ { "type": "GameManager", "fields": {
        "hapticManager": { "haptics": [ { "name": "Truck Attack", "power": 40 } ] },
        "vfxManager": { "VFX_Effects": [ { "name": "CarExplosion", "vfx": "#blast" } ] },
        "audioManager": { "musicName": "theme", "sounds": [ { "name": "theme", "volume": 0.5, "loop": true } ] }
      } } ] } ]
    })";
    // The loader returns an optional error, so nullopt means success. This check and the next one
    // stop the test at once, since the lines after them dereference the instance that loading has
    // to set.
    ASSERT_EQ(eng::loadScene(engine.scene(), scene, eng::SceneSettings{}), std::nullopt);
    ASSERT_TRUE(GameManager::instance);
    GameManager& gm = *GameManager::instance;

    gm.hapticManager.PlayHaptic("Truck Attack");
    EXPECT_EQ(vibrator.requests(), std::vector<int>{40});
    eng::Ref<eng::Object> blast = gm.vfxManager.SpawnVfx("CarExplosion", eng::Vec3(0, 1, 0));
    ASSERT_TRUE(blast);
    EXPECT_EQ(blast->name(), "Blast");

    gm.audioManager.SetupSources(); // the sources go on the game manager's object
    ASSERT_EQ(gm.object().getComponents<eng::AudioSource>().size(), 1u);
    EXPECT_FLOAT_EQ(gm.audioManager.sounds[0].source->volume(), 0.5f);
}

} // namespace
} // namespace game
