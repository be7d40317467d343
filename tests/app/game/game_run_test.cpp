// The game as a program meeting bad media: a picture it can't write fails the run with a
// message, and a save on a read-only disk is played in memory with one error at start.

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>

#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/store/open_store.h"
#include "tests/engine/store/small_disk.h"

namespace {

struct QuietRun {
    QuietRun() { eng::log::setStderrEnabled(false); }
    ~QuietRun() { eng::log::setStderrEnabled(true); }
};

app::Options headless(const std::filesystem::path& saveDir) {
    app::Options o;
    o.headless = true;
    o.scene = 1;
    o.seconds = 1;
    o.saveDir = saveDir.string();
    return o;
}

TEST(GameRun, APictureThatCannotBeWrittenFailsTheRunAndSaysWhy) {
    QuietRun quiet;
    eng::test::TempDir dir;
    std::filesystem::create_directories(dir / "shot.png");
    app::Options o = headless(dir.path());
    o.screenshot = (dir / "shot.png").string();
    o.at = 0.5;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = app::runGame(o);
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (err.find("no offscreen renderer") != std::string::npos) GTEST_SKIP() << err;
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("shot.png: it is a folder"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "shot.png"));
}

TEST(GameRun, AReadOnlySavePlaysInMemoryWithOneErrorEvenWhenFresh) {
    QuietRun quiet;
    eng::test::SmallDisk disk("4m");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    eng::openSaveStore(disk.path())->setInt("activeTutorialIndex", 8);
    ASSERT_TRUE(disk.remount("", MS_RDONLY));
    eng::CaptureSink log;
    app::Options o = headless(disk.path());
    o.fresh = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::runGame(o), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("tutorial step 0"), std::string::npos) << "fresh, in memory: " << out;
    // One error for the save; the analytics file beside it says once that it can't be written.
    std::vector<std::string> errors;
    for (const eng::LogEntry& e : log.entries())
        if (e.level == eng::LogLevel::Error) errors.push_back(e.message);
    ASSERT_EQ(errors.size(), 2u) << errors.back();
    EXPECT_NE(errors[0].find("progress of this run won't be kept"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("analytics: can't open"), std::string::npos) << errors[1];
}

// A disk full from the start: the game plays, but the run fails and its summary says that
// its progress was not saved.
TEST(GameRun, ARunThatCouldSaveNothingFailsAndSaysSo) {
    QuietRun quiet;
    eng::test::SmallDisk disk("2m");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    eng::openSaveStore(disk.path())->setInt("activeTutorialIndex", 0);
    eng::test::writeFile(disk.path() / "filler", std::string(4 << 20, 'f')); // as much as fits
    app::Options o = headless(disk.path());
    o.autopilot = true;
    o.seconds = 60;
    ::testing::internal::CaptureStdout();
    const int code = app::runGame(o);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find(", NOT SAVED: "), std::string::npos) << out;
}

} // namespace
