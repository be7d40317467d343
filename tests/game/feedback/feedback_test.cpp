// Named haptics, effects and sounds: first entry wins, missing names are logged and do
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// Holds a haptic registry on a bare host object, without a GameManager component, so each feedback
// class can be tried alone. The host is created from the engine inherited from GameFixture, a base
// that is constructed before the members here.
class Feedback : public ::testing::Test, public test::GameFixture {
protected:
    Feedback() {
        haptics.setHost(host);
        // Truck Attack appears twice with different strengths, so the number that reaches the
        // vibrator tells which entry was used: 40 for the first, 99 for the last.
        haptics.haptics = {{"Truck Attack", 40}, {"Money Pickup", 15}, {"Truck Attack", 99}};
    }

    eng::Object& host = engine.scene().createObject("GameManager");
    HapticManager haptics;
};

TEST_F(Feedback, HapticsVibrateForTheFirstEntryWithTheName) {
    haptics.PlayHaptic("Truck Attack");
    haptics.PlayHaptic("Money Pickup");
    haptics.PlayHaptic("money pickup"); // names are case-sensitive
    // The differently cased name adds no third vibration; it leads only to the warning checked
    // next.
    EXPECT_EQ(vibrator.requests(), (std::vector<int>{40, 15}));
    EXPECT_EQ(log.entries(),
              (std::vector<eng::LogEntry>{{LogLevel::Warning, "Haptic money pickup not found!"}}));
}

TEST_F(Feedback, SwitchedOffHapticsIgnoreEveryRequestAndSwitchBackOn) {
    // This call is a toggle, so it switches vibration off only because it starts switched on.
    haptics.DisableVibration();
    haptics.PlayHaptic("Truck Attack");
    // A name that isn't in the list brings no warning either while vibration is off.
    haptics.PlayHaptic("No Such Haptic");
    EXPECT_TRUE(vibrator.requests().empty());
    EXPECT_TRUE(log.entries().empty());

    haptics.DisableVibration(); // the second call turns vibration back on
    haptics.PlayHaptic("Truck Attack");
    // The requests made while switched off were dropped, not queued: only the last one vibrates.
    EXPECT_EQ(vibrator.requests(), std::vector<int>{40});
}

TEST_F(Feedback, EffectsAreClonedAtTheSceneRoot) {
    eng::Object& blast = engine.scene().createTemplate("Blast");
    eng::Object& other = engine.scene().createTemplate("Other");
    eng::Object& parent = engine.scene().createObject("Truck");
    (void)parent;
    VFX_Manager vfx;
    // CarExplosion is listed twice with different templates, and CarHit has a name but no effect.
    // The second kind of entry must be told apart from a name that is not listed at all.
    vfx.VFX_Effects = {{"CarExplosion", eng::Ref<eng::Object>(&blast)},
                       {"CarHit", {}},
                       {"CarExplosion", eng::Ref<eng::Object>(&other)}};

    eng::Ref<eng::Object> plain = vfx.SpawnVfx("CarExplosion", eng::Vec3(1, 2, 3));
    ASSERT_TRUE(plain);
    // The clone carries its template's name, which shows that the first CarExplosion entry was
    // used.
    EXPECT_EQ(plain->name(), "Blast");
    EXPECT_FALSE(plain->isTemplate());
    EXPECT_EQ(plain->transform().parent(), nullptr);
    EXPECT_LT(glm::distance(plain->transform().position(), eng::Vec3(1, 2, 3)), 1e-5f);

    eng::Ref<eng::Object> turned = vfx.SpawnVfx("CarExplosion", eng::Vec3(0), eng::Vec3(0, 90, 0));
    ASSERT_TRUE(turned);
    // The angles are in degrees: 90 about the y axis turns forward from +z to +x.
    EXPECT_LT(glm::distance(turned->transform().forward(), eng::Vec3(1, 0, 0)), 1e-5f);

    // A failed request returns an empty reference, through the call with a rotation as well as the
    // one without.
    EXPECT_FALSE(vfx.SpawnVfx("CarHit", eng::Vec3(0)));
    EXPECT_FALSE(vfx.SpawnVfx("Missing", eng::Vec3(0), eng::Vec3(0)));
    EXPECT_EQ(log.entries(), (std::vector<eng::LogEntry>{{LogLevel::Warning, "Fvx not attached on CarHit"},
                                                         {LogLevel::Warning, "Vfx Missing Not Found!"}}));
}

TEST_F(Feedback, SoundsGetSourcesAndTheTogglesKeepMusicAndEffectsApart) {
    AudioManager audio;
    audio.setHost(host);
    // The clips are left empty, since this test reads the settings of the sources and nothing has
    // to sound.
    audio.sounds = {{"theme", {}, 0.8f, 1.0f, true, {}}, {"click", {}, 0.5f, 1.5f, false, {}}};
    audio.SetupSources();

    ASSERT_EQ(host.getComponents<eng::AudioSource>().size(), 2u);
    const eng::AudioSource& music = *audio.sounds[0].source;
    const eng::AudioSource& click = *audio.sounds[1].source;
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    EXPECT_TRUE(music.loop());
    EXPECT_FLOAT_EQ(click.pitch(), 1.5f);
    EXPECT_FALSE(click.loop());

    audio.ToggleSounds();
    EXPECT_TRUE(audio.SoundMuted);
    // Muting works on the volume of each source. The theme counts as music and keeps its 0.8, and
    // the click goes to 0.
    EXPECT_FLOAT_EQ(click.volume(), 0.0f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    audio.ToggleMusic();
    EXPECT_TRUE(audio.MusicMuted);
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FLOAT_EQ(click.volume(), 0.0f);
    audio.ToggleSounds();
    audio.ToggleMusic();
    // Switching back on restores each sound's own listed volume, not full volume.
    EXPECT_FLOAT_EQ(click.volume(), 0.5f);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);

    audio.PlayAudio("boom");
    audio.StopAudio("boom");
    // One warning comes from the play request and one from the stop request.
    EXPECT_EQ(log.count(LogLevel::Warning, "Sound boom not found!"), 2);
}

TEST_F(Feedback, TheSceneFileFillsTheRegistriesInsideTheGameManager) {
    const char* scene = R"({
      "templates": [ { "id": "blast", "name": "Blast" } ],
      "objects": [ { "name": "Managers", "components": [ { "type": "GameManager", "fields": {
        "hapticManager": { "haptics": [ { "name": "Truck Attack", "power": 40 } ] },
        "vfxManager": { "VFX_Effects": [ { "name": "CarExplosion", "vfx": "#blast" } ] },
        "audioManager": { "musicName": "theme", "sounds": [ { "name": "theme", "volume": 0.5, "loop": true } ] }
      } } ] } ]
    })";
    // An empty result means that the scene loaded without an error; the checks below would mean
    // nothing otherwise.
    ASSERT_EQ(eng::loadScene(engine.scene(), scene, eng::SceneSettings{}), std::nullopt);
    ASSERT_TRUE(GameManager::instance);
    GameManager& gm = *GameManager::instance;

    gm.hapticManager.PlayHaptic("Truck Attack");
    EXPECT_EQ(vibrator.requests(), std::vector<int>{40});
    // The effect entry names its template as #blast, which the loader has to resolve to the
    // template with that id before this can return a clone.
    eng::Ref<eng::Object> blast = gm.vfxManager.SpawnVfx("CarExplosion", eng::Vec3(0, 1, 0));
    ASSERT_TRUE(blast);
    EXPECT_EQ(blast->name(), "Blast");

    gm.audioManager.SetupSources(); // the sources go on the game manager's object
    ASSERT_EQ(gm.object().getComponents<eng::AudioSource>().size(), 1u);
    EXPECT_FLOAT_EQ(gm.audioManager.sounds[0].source->volume(), 0.5f);
}

// Sounds on the engine's real mixer, each a steady level, so what comes out tells which
// sources sound and how loud.
class FeedbackSounds : public Feedback {
protected:
    FeedbackSounds() {
        audio.setHost(host);
        // The levels 0.2, 0.3 and 0.1 make the peak tell which sounds are playing: theme and hit
        // together give 0.5, the theme alone 0.2. The last number of MoneyPickup is the most
        // voices it may have at once.
        audio.sounds = {{"theme", steady(0.2f, 1), 1.0f, 1.0f, true, {}},
                        {"CarHit", steady(0.3f, 1), 1.0f, 1.0f, false, {}},
                        {"MoneyPickup", steady(0.1f, 1), 1.0f, 1.0f, false, {}, 3}};
        // Links both managers to the sounds, so that a haptic or effect request can also play the
        // sound of the same name.
        haptics.setSounds(&audio);
        vfx.setSounds(&audio);
    }

    eng::Mixer& mixer() { return engine.service<eng::AudioService>().mixer(); }
    // Makes a mono clip of one constant value. With no waveform, the peak depends only on which
    // voices play and at what volume, not on where in the clip they are.
    eng::AudioClipId steady(float level, float seconds) {
        return mixer().addClip(
            eng::AudioClip{48000, 1, std::vector<float>(static_cast<std::size_t>(48000 * seconds), level)});
    }
    // The loudest sample over the next `seconds`.
    float peakOver(double seconds) {
        // Clears the peak measured so far, which would otherwise hide a quieter result.
        mixer().resetLevels();
        // Two floats for each frame, as the output is stereo: 0.01 s is 480 frames and 960 floats.
        // Mixing them also moves the playing sounds on by that time.
        std::vector<float> out(static_cast<std::size_t>(48000 * seconds) * 2);
        mixer().mix(out.data(), static_cast<int>(out.size() / 2));
        return mixer().levels().peak;
    }
    // The same once a volume just changed has glided to its new value.
    float settledPeak() {
        // The peak of the glide is thrown away, because it still contains the louder level from
        // before a mute.
        peakOver(eng::Mixer::kVolumeGlide);
        return peakOver(0.01);
    }
    // A running total for the sound's voice, so a test compares two readings to count the starts
    // between them.
    std::uint64_t started(const Sound& s) { return mixer().voicesStarted(s.source->voice()); }

    AudioManager audio;
    VFX_Manager vfx;
};

// The toggles work on what is heard: switching the effects off and on leaves the music as it
// was, and the other way round.
TEST_F(FeedbackSounds, MusicAndEffectTogglesChangeOnlyTheirOwnShareOfTheMix) {
    audio.SetupSources(); // the music starts
    // The hit lasts 1 s and does not loop. The five measurements below use up part of it, and
    // together they have to stay within that second, or the later sums lose its 0.3.
    audio.PlayAudio("CarHit");
    EXPECT_NEAR(settledPeak(), 0.5f, 1e-5f);
    audio.ToggleSounds();
    EXPECT_NEAR(settledPeak(), 0.2f, 1e-5f) << "the music plays on, the hit is silent";
    audio.ToggleMusic();
    EXPECT_NEAR(settledPeak(), 0.0f, 1e-5f);
    audio.ToggleSounds();
    EXPECT_NEAR(settledPeak(), 0.3f, 1e-5f) << "the hit is back, the music still off";
    audio.ToggleMusic();
    EXPECT_NEAR(settledPeak(), 0.5f, 1e-5f);

    // A switch already set before the start holds from the first sound on.
    AudioManager quiet;
    quiet.setHost(host);
    quiet.sounds = {{"theme", steady(0.2f, 1), 1.0f, 1.0f, true, {}}};
    // Set before SetupSources, so the source has to begin at volume 0 instead of gliding down to
    // it.
    quiet.MusicMuted = true;
    // The first manager's sounds would still be in the mix and hide whether the new theme is
    // silent.
    audio.StopAudio("theme");
    audio.StopAudio("CarHit");
    quiet.SetupSources();
    // A muted theme is playing at zero volume, not stopped.
    EXPECT_TRUE(quiet.sounds[0].source->isPlaying());
    // Measured with no time to settle, so even a short burst at the start would show.
    EXPECT_EQ(peakOver(0.01), 0.0f);
}

// Haptic and effect requests play the sound of their own name once each, whether vibration
// is on or not; names without a sound stay quiet, with no warning (only some requests have one).
TEST_F(FeedbackSounds, EveryRequestPlaysTheSoundOfItsNameOnce) {
    audio.SetupSources();
    // Gives one haptic the name of a sound. Truck Attack, from the base fixture, has a haptic but
    // no sound.
    haptics.haptics.push_back({"MoneyPickup", 10});
    // Each row gives the number of new starts expected of CarHit and MoneyPickup. No effect is
    // registered in vfx here, so the CarHit requests have nothing to clone and must still play
    // their sound.
    struct Case {
        const char* what;
        std::function<void()> request;
        std::uint64_t hits, pickups;
    } cases[] = {
        {"effect", [&] { vfx.SpawnVfx("CarHit", eng::Vec3(0)); }, 1, 0},
        {"rotated effect", [&] { vfx.SpawnVfx("CarHit", eng::Vec3(0), eng::Vec3(0, 90, 0)); }, 1, 0},
        {"haptic", [&] { haptics.PlayHaptic("MoneyPickup"); }, 0, 1},
        {"haptic with vibration off",
         [&] {
             // Set directly, not through the toggle, so the row does not depend on the state left
             // by the one before.
             haptics.hapticsEnabled = false;
             haptics.PlayHaptic("MoneyPickup");
         },
         0, 1},
        {"haptic without a sound",
         [&] {
             haptics.hapticsEnabled = true;
             haptics.PlayHaptic("Truck Attack");
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The totals carry over from row to row, so they are read before the request and
        // subtracted after it.
        const std::uint64_t hits = started(audio.sounds[1]), pickups = started(audio.sounds[2]);
        c.request();
        // Lets time pass between rows. Requests for one sound at the same moment count as one,
        // which would swallow the second MoneyPickup row.
        peakOver(0.1);
        EXPECT_EQ(started(audio.sounds[1]) - hits, c.hits);
        EXPECT_EQ(started(audio.sounds[2]) - pickups, c.pickups);
    }
    EXPECT_EQ(log.count(LogLevel::Warning, "Sound Truck Attack not found!"), 0);
}

// Forty pickups in one frame are one pickup heard; forty over a second ring over one another
// but never more than the entry's voices at once, and the sum stays under the ceiling.
TEST_F(FeedbackSounds, ABurstOfRequestsPlaysABoundedNumberOfVoices) {
    // Replaced before SetupSources, which makes the source from this entry. Pickups below come
    // 1/40 = 0.025 s apart, so about twelve of these 0.3 s clips would overlap if nothing limited
    // them.
    audio.sounds[2].clip = steady(0.45f, 0.3f);
    audio.SetupSources();
    // Leaves the pickups alone in the mix, so the peaks below are theirs.
    audio.StopAudio("theme");
    const eng::AudioSource& pickup = *audio.sounds[2].source;
    for (int i = 0; i < 40; ++i)
        vfx.SpawnVfx("MoneyPickup", eng::Vec3(0));
    // Nothing has been mixed between the forty requests, so they fall on the same moment and share
    // one voice.
    EXPECT_EQ(pickup.voicesPlaying(), 1);
    // Outlasts the 0.3 s clip, so the next burst starts with no voice left over.
    peakOver(1);

    int most = 0;
    float loudest = 0;
    for (int i = 0; i < 40; ++i) {
        vfx.SpawnVfx("MoneyPickup", eng::Vec3(0));
        most = std::max(most, pickup.voicesPlaying());
        // Mixing 1/40 s after each request spreads the forty over one second, and the highest peak
        // of all the slices is kept.
        loudest = std::max(loudest, peakOver(1.0 / 40));
    }
    // Exactly three: the limit is reached as well as kept.
    EXPECT_EQ(most, 3);
    // Unlimited, three voices would reach 3 * 0.45 = 1.35.
    EXPECT_LE(loudest, eng::Mixer::kCeiling);
    EXPECT_GT(loudest, 0.8f) << "three voices of 0.45 add up, turned down to the ceiling";
}

} // namespace
} // namespace game
