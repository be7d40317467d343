// The town's sounds, from content/: every haptic and effect the game asks for plays the one
// sound made for that moment (or none), and the first minute of a fresh game, played through
// its first two tutorial steps, is heard from start to end without clipping.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/device/scene/audio_source.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/economy/construction.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

using test::flatDistance;

// The mixer's level over each second of real time, taken at the end of the frame that
// finishes the second.
class SecondsMeter : public eng::Service {
public:
    explicit SecondsMeter(eng::Engine& engine) : engine_(engine) {}
    void onStage(eng::Stage stage) override {
        if (stage != eng::Stage::EndOfFrame ||
            engine_.time().unscaledTime < static_cast<float>(rms.size() + 1))
            return;
        eng::Mixer& mixer = engine_.service<eng::AudioService>().mixer();
        rms.push_back(mixer.levels().rms());
        peak = std::max(peak, mixer.levels().peak);
        mixer.resetLevels();
    }
    std::vector<double> rms;
    float peak = 0;

private:
    eng::Engine& engine_;
};

class TownSound : public test::PlayedTown {
protected:
    void SetUp() override {
        PlayedTown::SetUp();
        engine.service<eng::HeadlessAudioOutput>();
        engine.service<SecondsMeter>();
    }
    std::map<std::string, std::uint64_t> started() {
        std::map<std::string, std::uint64_t> out;
        eng::Mixer& mixer = engine.service<eng::AudioService>().mixer();
        for (const Sound& s : GameManager::instance->audioManager.sounds)
            if (std::uint64_t n = mixer.voicesStarted(s.source->voice())) out[s.name] = n;
        return out;
    }
};

TEST_F(TownSound, EveryRequestOfTheGamePlaysTheSoundMadeForItOnce) {
    loadTown();
    GameManager& gm = *GameManager::instance;
    for (const Sound& s : gm.audioManager.sounds)
        ASSERT_TRUE(s.source && s.clip) << s.name;
    EXPECT_TRUE(gm.audioManager.sounds[0].source->isPlaying()) << "the music starts with the game";

    // One sound per moment: where a haptic and an effect come together, the effect's name has it.
    struct Case {
        bool haptic;
        const char* name;
        const char* sound; // empty: none
    } cases[] = {
        {true, "Truck Attack", ""},
        {true, "Car Stacking", ""},
        {true, "CarThrow", "CarThrow"},
        {true, "Money Pickup", ""},
        {true, "Build Action", ""},
        {true, "Upgrade Action", ""},
        {false, "CarHit", "CarHit"},
        {false, "CarExplosion", "CarExplosion"},
        {false, "Knockback", ""},
        {false, "CarStacking", "CarStacking"},
        {false, "CarFallsOnGround", "CarFallsOnGround"},
        {false, "CarSpawn", ""},
        {false, "CarThrowOnCarProcessingBuilding", ""},
        {false, "PressPressing", "PressPressing"},
        {false, "MoneyPickup", "MoneyPickup"},
        {false, "MoneyOnBuilding", "MoneyOnBuilding"},
        {false, "SpawnBuilding", "SpawnBuilding"},
        {false, "CarUpgrade", "CarUpgrade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::uint64_t> expected = started();
        if (*c.sound) ++expected[c.sound];
        if (c.haptic)
            gm.hapticManager.PlayHaptic(c.name);
        else
            gm.vfxManager.SpawnVfx(c.name, truckAt());
        runner.stepSeconds(0.1);
        EXPECT_EQ(started(), expected);
    }
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(TownSound, TheFirstMinuteOfAFreshGameIsHeardAndNeverClips) {
    loadTown();
    GameManager& gm = *GameManager::instance;
    GameController& gc = *GameController::instance;
    // Step 0: over the money pile. Step 1: stand in the exchange's site until it is built.
    const eng::Vec3 pile = gc.tutorialMoney->transform().position() + eng::Vec3(0, 0, 4.8f);
    ASSERT_TRUE(driveUntil([&] { return pile + eng::Vec3(0, 0, 3); },
                           [&] { return gm.playerMoneyAmount >= 60; }, 10));
    eng::Object& site = *engine.scene().find("ExchangeSite");
    const eng::Vec3 at = site.transform().position();
    ASSERT_TRUE(driveUntil([&] { return at; }, [&] { return flatDistance(truckAt(), at) < 1.2f; }, 20));
    release();
    ASSERT_TRUE(
        runner.stepUntil([&] { return site.getComponent<Construction>()->constructionHaveItems >= 50; }, 15));
    runner.stepSeconds(60 - runner.elapsed() + 0.1);

    std::map<std::string, std::uint64_t> heard = started();
    for (const char* name : {"MoneyPickup", "MoneyOnBuilding", "SpawnBuilding"})
        EXPECT_GT(heard[name], 0u) << name;
    const SecondsMeter& meter = engine.service<SecondsMeter>();
    ASSERT_GE(meter.rms.size(), 60u);
    for (std::size_t s = 0; s < 60; ++s)
        EXPECT_GT(meter.rms[s], 0.01) << "second " << s;
    EXPECT_LE(meter.peak, eng::Mixer::kCeiling);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

} // namespace
} // namespace game
