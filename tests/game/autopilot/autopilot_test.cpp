// The autopilot plays a fresh town from content/ through the game's own headless run, the way
// `scraptown --headless --autopilot` does: the tutorial, then every district opened and cleaned,
// and the same again with the game quit halfway and started again from its save folder. Each
// prints the simulated minutes it took; the full run also prints how fast the simulation went.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/game/game_app.h"
#include "app/game/options.h"

namespace app {
namespace {

constexpr std::uint64_t kSeed = 7;

struct Played {
    std::string out; // what the game printed
    int code = -1;
    // The simulated minutes at which the autopilot printed `what`, if it did.
    std::optional<double> at(const std::string& what) const {
        const std::string key = "autopilot: " + what + " at ";
        const std::size_t p = out.find(key);
        if (p == std::string::npos) return std::nullopt;
        return std::stod(out.substr(p + key.size()));
    }
    std::string summary() const {
        std::istringstream lines(out);
        std::string line, last;
        while (std::getline(lines, line))
            if (line.rfind("money ", 0) == 0) last = line;
        return last;
    }
    // Simulated seconds per wall second of the run.
    double speed() const {
        const std::size_t p = out.find("wall seconds (");
        return p == std::string::npos ? 0 : std::stod(out.substr(p + 14));
    }
};

class AutopilotRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at once (the default and the asan build, say) out of
        // each other's save folder: one clearing it under the other's restart looked like a lost save.
        saveDir =
            std::filesystem::path(::testing::TempDir()) /
            ("autopilot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(saveDir);
        std::filesystem::create_directories(saveDir);
    }
    void TearDown() override { std::filesystem::remove_all(saveDir); }

    Played play(double seconds, bool fresh, bool playOn = false, int scene = 1) {
        Options o;
        o.playOn = playOn;
        o.headless = true;
        o.autopilot = true;
        o.scene = scene;
        o.seed = kSeed;
        o.seconds = seconds;
        o.fresh = fresh;
        o.saveDir = saveDir.string();
        Played p;
        ::testing::internal::CaptureStdout();
        p.code = runGame(o);
        p.out = ::testing::internal::GetCapturedStdout();
        return p;
    }

    // How many times the save folder's analytics file holds `event`.
    int analyticsCount(const std::string& event) const {
        std::ifstream in(saveDir / "analytics.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("\"event\":\"" + event + "\"") != std::string::npos;
        return n;
    }

    // The game's log files in the save folder (this run's and the one before), for a failure to show.
    std::string logs() const {
        std::string all;
        for (const char* name : {"scraptown.previous.log", "scraptown.log"}) {
            std::ifstream in(saveDir / name);
            std::stringstream text;
            text << in.rdbuf();
            all += std::string("--- ") + name + "\n" + text.str();
        }
        return all;
    }

    std::filesystem::path saveDir;
};

TEST_F(AutopilotRun, FinishesTheTutorialWithinSixMinutes) {
    const Played run = play(6 * 60, true);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::optional<double> done = run.at("tutorial done");
    ASSERT_TRUE(done) << run.out;
    std::printf("[ autopilot ] tutorial done after %.2f simulated minutes\n", *done);
    EXPECT_NE(run.summary().find("tutorial step 8"), std::string::npos) << run.summary();
}

TEST_F(AutopilotRun, OpensAndCleansEveryDistrictWithinThirtyMinutes) {
    const Played run = play(30 * 60, true);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::optional<double> finished = run.at("town finished");
    ASSERT_TRUE(finished) << run.out;
    for (const char* milestone :
         {"tutorial done", "first upgrade", "district 1 opened", "district cleaned (1)"})
        if (const std::optional<double> t = run.at(milestone))
            std::printf("[ autopilot ] %s after %.2f simulated minutes\n", milestone, *t);
    std::printf(
        "[ autopilot ] town finished after %.2f simulated minutes, %.0f simulated seconds per wall second\n",
        *finished, run.speed());
    EXPECT_NE(run.summary().find("tutorial step 8"), std::string::npos) << run.summary();
}

TEST_F(AutopilotRun, QuitHalfwayResumesFromTheSaveAndStillFinishes) {
    constexpr double kFirstHalf = 8.5 * 60;
    const Played first = play(kFirstHalf, true);
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_TRUE(first.at("tutorial done")) << first.out;
    ASSERT_FALSE(first.at("town finished")) << "the first half should leave something to do";

    const Played second = play(30 * 60 - kFirstHalf, false);
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_FALSE(second.at("tutorial done")) << "the tutorial stays done after the restart\n" << logs();
    const std::optional<double> finished = second.at("town finished");
    ASSERT_TRUE(finished) << second.out << logs();
    std::printf(
        "[ autopilot ] quit after %.1f, finished %.2f simulated minutes after the restart (%.2f in all)\n",
        kFirstHalf / 60, *finished, kFirstHalf / 60 + *finished);
}

// The finished town's card comes once: played on past it, and again after a restart in the
// finished town, it is not shown or reported a second time.
TEST_F(AutopilotRun, TheTownIsFinishedOnceAndARestartDoesNotFinishItAgain) {
    const Played first = play(30 * 60, true);
    ASSERT_TRUE(first.at("town finished")) << first.out;
    // Started again in the finished town (whose districts fill with litter again at every
    // start), it is as finished as before, and that is not news: the autopilot travels on.
    const Played on = play(4 * 60, false, true);
    ASSERT_EQ(on.code, 0) << on.out;
    EXPECT_EQ(analyticsCount("TownFinished: 1"), 1) << logs();
    auto logText = [&](const char* name) {
        std::ifstream log(saveDir / name);
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    };
    EXPECT_NE(logText("scraptown.previous.log").find("town 1 finished after "), std::string::npos)
        << "the first run finished the town";
    EXPECT_EQ(logText("scraptown.log").find("town 1 finished after "), std::string::npos) << logs();
}

// From the finished first town the autopilot travels on and plays the harbour to its finish,
// and the run ends there; quit in the harbour, the start-up screen brings it back there.
TEST_F(AutopilotRun, PlaysOnIntoTheHarbourAndARestartThereResumesThere) {
    const Played first = play(7200, true);
    ASSERT_EQ(first.code, 0) << first.out;
    const std::optional<double> one = first.at("town finished"), two = first.at("harbour: town finished");
    ASSERT_TRUE(one && two) << first.out;
    std::printf("[ autopilot ] first town finished after %.2f, the harbour %.2f simulated minutes later\n",
                *one, *two - *one);
    EXPECT_NE(first.summary().find("towns finished 2"), std::string::npos) << first.summary();
    const std::size_t ran = first.out.find(" simulated seconds in ");
    ASSERT_NE(ran, std::string::npos) << first.out;
    EXPECT_LT(std::stod(first.out.substr(first.out.rfind(' ', ran - 1) + 1)), 7200)
        << "the run ends with the last town";
    EXPECT_EQ(analyticsCount("TownFinished: 2"), 1) << logs();
    EXPECT_EQ(analyticsCount("LevelReached: 1"), 1) << "the harbour's levels count on from the first town's";
    EXPECT_EQ(analyticsCount("LevelReached: 6"), 1);

    // Again, quit a few minutes into the harbour and started from the start-up screen.
    const Played part = play(*one * 60 + 300, true);
    ASSERT_TRUE(part.at("town finished") && !part.at("harbour: town finished")) << part.out;
    const Played rest = play(7200, false, false, 0);
    ASSERT_EQ(rest.code, 0) << rest.out;
    EXPECT_FALSE(rest.at("town finished")) << "the first town is not played again";
    EXPECT_TRUE(rest.at("harbour: town finished")) << rest.out << logs();
    EXPECT_NE(rest.summary().find("towns finished 2"), std::string::npos) << rest.summary();
}

} // namespace
} // namespace app
