#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/core/time.h"

using namespace eng;

TEST(Log, SinksReceivePlainMessagesAtTheirLevel) {
    log::setStderrEnabled(false);
    CaptureSink outer;
    {
        CaptureSink inner;
        log::info("All Data Cleared!");
        log::error("[SAVE] - Incorrect Data Type!");
        EXPECT_EQ(inner.entries().size(), 2u);
        EXPECT_TRUE(inner.contains(LogLevel::Error, "[SAVE] - Incorrect Data Type!"));
        EXPECT_FALSE(inner.contains(LogLevel::Warning, "[SAVE] - Incorrect Data Type!"));
    }
    log::warning("after");
    ASSERT_EQ(outer.entries().size(), 3u);
    EXPECT_EQ(outer.entries()[0], (LogEntry{LogLevel::Info, "All Data Cleared!"}));
    EXPECT_EQ(outer.count(LogLevel::Warning), 1);
    log::setStderrEnabled(true);
}

// The console can be held to warnings and errors; the file gets every line, and the run
// before keeps its own file beside it.
TEST(LogFile, TakesEveryLineAndKeepsThePreviousRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("scrap_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    log::setStderrLevel(LogLevel::Warning);
    testing::internal::CaptureStderr();
    for (const char* run : {"first run", "second run"}) {
        std::string error;
        auto sink = FileLogSink::open(dir / "state", &error);
        ASSERT_TRUE(sink) << error;
        log::info(run);
        log::warning("Sound theme not found!");
    }
    // The console folds the same line again into a count, written when it leaves the window.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] Sound theme not found!\n");
    log::setStderrLevel(LogLevel::Info);
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file's lines carry the wall-clock time they were written, "2027-01-04T21:05:00.123Z ".
    auto unstamped = [](std::string text) {
        static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z ",
                                      std::regex::multiline);
        return std::regex_replace(text, stamp, "");
    };
    EXPECT_EQ(unstamped(read(dir / "state" / kLogFileName)),
              "[info] second run\n[warning] Sound theme not found!\n");
    EXPECT_EQ(unstamped(read(dir / "state" / kPreviousLogFileName)),
              "[info] first run\n[warning] Sound theme not found!\n");

    std::string error;
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(FileLogSink::open(dir / "file" / "state", &error));
    EXPECT_NE(error.find("can't create the log folder"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(LogFile, LivesInTheStateFolder) {
    EXPECT_EQ(logFolderFor("/x/state", "/home/p"), std::filesystem::path("/x/state/scraptown"));
    EXPECT_EQ(logFolderFor("", "/home/p"), std::filesystem::path("/home/p/.local/state/scraptown"));
    EXPECT_EQ(logFolderFor("relative", "/home/p"), std::filesystem::path("/home/p/.local/state/scraptown"));
    EXPECT_EQ(logFolderFor("", ""), std::filesystem::path());
}

// A fault met every frame, even two that alternate, costs a line each and a count at the
// end instead of a line a frame; a new message still shows at once.
TEST(FoldingWriter, RepeatsAreCountedNotWritten) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        eng::FoldingWriter writer(out, 2);
        for (int frame = 0; frame < 1000; ++frame) {
            writer.write(eng::LogLevel::Error, "truck: bad speed");
            writer.write(eng::LogLevel::Warning, "camera: no target");
        }
        writer.write(eng::LogLevel::Info, "saved");
        writer.write(eng::LogLevel::Info, "saved again");
    }
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), "[error] truck: bad speed\n"
                                       "[warning] camera: no target\n"
                                       "[info] saved\n"
                                       "[error] (999 more times) truck: bad speed\n"
                                       "[info] saved again\n"
                                       "[warning] (999 more times) camera: no target\n");
    std::free(text);
}

// While a game runs every line starts with its game time, the file's also with the wall-clock
// time; the message stays exactly as it was logged, and the repeat counts are stamped too.
TEST(FoldingWriter, LinesCarryTheGameTimeWhileAGameRuns) {
    double gameSeconds = 75.25;
    setRecordClock(&gameSeconds);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        FoldingWriter console(out, 2);
        FoldingWriter file(out, 2, true);
        console.write(LogLevel::Info, "[SAVE] - Data Saved!");
        gameSeconds = 1500.5;
        console.write(LogLevel::Warning, "Haptic Boom not found!");
        console.write(LogLevel::Warning, "Haptic Boom not found!");
        file.write(LogLevel::Error, "truck: bad speed");
    }
    std::fclose(out);
    setRecordClock(nullptr);
    const std::string lines(text, size);
    std::free(text);
    EXPECT_TRUE(std::regex_match(
        lines, std::regex("75\\.250 \\[info\\] \\[SAVE\\] - Data Saved!\n"
                          "1500\\.500 \\[warning\\] Haptic Boom not found!\n"
                          "\\d{4}-\\d\\d-\\d\\dT[0-9:]{8}\\.\\d{3}Z 1500\\.500 \\[error\\] truck: bad speed\n"
                          "1500\\.500 \\[warning\\] \\(1 more times\\) Haptic Boom not found!\n")))
        << lines;
}
