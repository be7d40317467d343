// A whole headless run of the game, as `scraptown --headless` makes it: the mixer's output is
// silent with --mute and carries the music without it.

#include <gtest/gtest.h>

#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/device/mixer.h"
#include "tests/engine/store/temp_dir.h"

TEST(SoundRun, AMutedHeadlessRunIsSilentAndAPlainOneIsHeard) {
    eng::CaptureSink log;
    eng::log::setStderrEnabled(false);
    eng::test::TempDir dir;
    app::Options options;
    options.headless = true;
    options.seconds = 60;
    options.fresh = true;
    options.saveDir = dir.path().string();

    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "--mute" : "sound on");
        options.mute = mute;
        app::RunSummary summary;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(app::runGame(options, &summary), 0);
        ::testing::internal::GetCapturedStdout();
        if (mute) {
            EXPECT_EQ(summary.soundPeak, 0.0f);
            EXPECT_EQ(summary.soundRms, 0.0);
        } else {
            EXPECT_GT(summary.soundRms, 0.01);
            EXPECT_LE(summary.soundPeak, eng::Mixer::kCeiling);
        }
    }
    eng::log::setStderrEnabled(true);
}
