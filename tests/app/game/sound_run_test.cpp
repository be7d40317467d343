// A whole headless run of the game, as `scraptown --headless --sound-stats` makes it: the
// mixer's output is silent with --mute and carries the music without it. Without
// --sound-stats a headless run mixes nothing at all.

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
    options.soundStats = true;

    // Both passes share one set of options and differ only in the mute flag, so a difference in
    // the measured sound comes from that flag.
    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "--mute" : "sound on");
        options.mute = mute;
        app::RunSummary summary;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(app::runGame(options, &summary), 0);
        ::testing::internal::GetCapturedStdout();
        if (mute) {
            // Muted has to mean exact zeros, not just very quiet, so these compare without a
            // tolerance.
            EXPECT_EQ(summary.soundPeak, 0.0f);
            EXPECT_EQ(summary.soundRms, 0.0);
        } else {
            // A single click would lift the peak but hardly the RMS of a whole run, so the RMS
            // shows there is sound and the peak only checks the ceiling.
            EXPECT_GT(summary.soundRms, 0.01);
            EXPECT_LE(summary.soundPeak, eng::Mixer::kCeiling);
        }
    }
    eng::log::setStderrEnabled(true);
}

TEST(SoundRun, AHeadlessRunMixesNothingUnlessItsSoundIsMeasured) {
    eng::CaptureSink log;
    eng::log::setStderrEnabled(false);
    eng::test::TempDir dir;
    app::Options options;
    options.headless = true;
    options.seconds = 20;
    options.fresh = true;
    options.saveDir = dir.path().string();
    app::RunSummary summary;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::runGame(options, &summary), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(summary.soundRms, 0.0);
    // A silent mix would give a zero RMS as well, so the log is searched too. With a start
    // position of 0, rfind returns 0 only for a message that begins with "sound:".
    for (const eng::LogEntry& e : log.entries())
        EXPECT_NE(e.message.rfind("sound:", 0), 0u) << e.message;
    eng::log::setStderrEnabled(true);
}
