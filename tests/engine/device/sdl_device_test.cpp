// The SDL side, without hardware: a virtual game controller for rumble, SDL's dummy audio
// driver for the output.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "engine/device/mixer.h"
#include "engine/device/sdl_audio_device.h"
#include "engine/device/sdl_rumble.h"

using namespace eng;

namespace {

// A virtual game controller that records each rumble SDL sends it as a pair of low and high motor
// strengths. SDL keeps a pointer to this object as user data, so a pad must stay at one address
// while it is attached.
struct Pad {
    std::vector<std::pair<Uint16, Uint16>> rumbles;
    int index = -1;

    Pad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        desc.userdata = this;
        // The lambda captures nothing so that it converts to the plain function pointer SDL wants,
        // and gets its pad back through the user data. Returning 0 reports success.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<Pad*>(self)->rumbles.emplace_back(low, high);
            return 0;
        };
        index = SDL_JoystickAttachVirtualEx(&desc);
    }
    void detach() {
        // Resetting the index makes a second call do nothing, which matters because the destructor
        // detaches again after a test has done so itself.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    ~Pad() { detach(); }
};

class SdlDevice : public ::testing::Test {
protected:
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }
};

} // namespace

TEST_F(SdlDevice, VibrationRumblesAConnectedControllerForItsLength) {
    // Being declared before the pad, the vibrator is also destroyed after it, so the pad is
    // detached first.
    SdlRumbleVibrator vibrator; // brings up SDL's controller support first
    Pad pad;
    ASSERT_GE(pad.index, 0) << SDL_GetError();

    vibrator.vibrate(30);
    EXPECT_TRUE(vibrator.lastRumbled());
    ASSERT_EQ(pad.rumbles.size(), 1u);
    EXPECT_GT(pad.rumbles[0].first, 0);
    EXPECT_GT(pad.rumbles[0].second, 0);

    // SDL ends the rumble once its time is up.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The 60 ms wait outlasts the 30 ms rumble, but the stop is only delivered when SDL is
    // updated. It arrives as a second rumble with both motors at 0.
    SDL_GameControllerUpdate();
    ASSERT_EQ(pad.rumbles.size(), 2u);
    EXPECT_EQ(pad.rumbles[1], (std::pair<Uint16, Uint16>{0, 0}));

    // Zero and negative lengths send nothing to the pad, yet they do appear in the list of
    // requests checked at the end.
    vibrator.vibrate(0);
    vibrator.vibrate(-5);
    EXPECT_EQ(pad.rumbles.size(), 2u);

    pad.detach();
    // Lets SDL take note of the removal before the next request looks for a controller.
    SDL_GameControllerUpdate();
    vibrator.vibrate(40);
    EXPECT_FALSE(vibrator.lastRumbled());
    EXPECT_EQ(vibrator.requests(), (std::vector<int>{30, 0, -5, 40}));
}

TEST_F(SdlDevice, WithoutAControllerRequestsAreOnlyRecorded) {
    SdlRumbleVibrator vibrator;
    vibrator.vibrate(25);
    EXPECT_FALSE(vibrator.lastRumbled());
    EXPECT_EQ(vibrator.requests(), std::vector<int>{25});
}

TEST_F(SdlDevice, AudioOutputPullsTheMixer) {
    // The driver is chosen through the environment, so this must be set before the device is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer(48000);
    AudioSourceId s = mixer.createSource();
    mixer.setClip(s, mixer.addClip(makeTone(440.0f, 0.05f)));
    {
        // The inner scope closes the device before the variable is unset and while the mixer it
        // pulls from still exists.
        auto device = SdlAudioDevice::open(mixer);
        ASSERT_NE(device, nullptr);
        mixer.play(s);
        // The device plays in real time, so the test polls: up to 200 waits of 10 ms, about 2 s,
        // for a clip of 50 ms.
        for (int i = 0; i < 200 && mixer.isPlaying(s); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(mixer.isPlaying(s)) << "the device never played the clip to its end";
    }
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlDevice, NoAudioDeviceMeansSilenceWithAWarning) {
    // A driver name SDL doesn't know makes opening fail. The result is a null device and one
    // warning, which the caller can carry on with.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CaptureSink log;
    Mixer mixer;
    EXPECT_EQ(SdlAudioDevice::open(mixer), nullptr);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    // The environment belongs to the whole process, so the setting would otherwise reach later
    // tests.
    unsetenv("SDL_AUDIODRIVER");
}
