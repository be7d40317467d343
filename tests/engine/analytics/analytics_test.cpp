/*
 * Follows analytics events from their two senders, the game's client and the publisher's kit,
 * through a sink to lines of JSON on disk and back through the reader. Both senders write to the
 * same sink, so the order in the file is the order of the calls, while each sender stamps times
 * from a clock of its own. The client holds its events until initialise() is called; the kit needs
 * no such call. The later tests damage or block the file and check that the events around the
 * damage survive and that the log stays short.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/analytics/analytics.h"
#include "engine/analytics/json_lines_sink.h"
#include "engine/core/log.h"
#include "tests/engine/store/small_disk.h"
#include "tests/engine/store/temp_dir.h"

using namespace eng;
using nlohmann::json;

namespace {

// The newline at the end of the file adds no empty entry, but a last line cut off without one
// still counts as a line.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::istringstream in(test::readFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A clock that moves a quarter second per reading.
WallClock steppingClock(double start) {
    // The time lives inside the lambda, so every clock made here counts on its own. Adding the
    // step and taking it off again returns the value from before the step: a start of 100 reads
    // 100.0, then 100.25.
    return [t = start]() mutable { return (t += 0.25) - 0.25; };
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { log::setStderrEnabled(false); }
    // Runs even when an ASSERT leaves the test early, so the process-wide stderr setting can't
    // leak into the next test.
    void TearDown() override { log::setStderrEnabled(true); }
};

} // namespace

TEST_F(AnalyticsTest, EachEventIsOneJsonLineInOrderOnDiskBeforeTheCallReturns) {
    test::TempDir dir;
    const auto file = dir / kAnalyticsFileName;
    JsonLinesSink sink(file);
    ASSERT_TRUE(sink.isOpen());
    AnalyticsClient client(sink, steppingClock(1714564800.0));
    // The kit's clock starts 100 seconds after the client's. That tells the two apart in the file
    // (12:01:40 against 12:00:00) and shows that lines are kept in call order, not sorted by time.
    PublisherKit kit(sink, steppingClock(1714564900.0));
    client.initialise();

    kit.gameplayStarted();
    // The sink is still open here, so the line has to be on disk already and not waiting in a
    // buffer.
    EXPECT_EQ(linesOf(file).size(), 1u);
    client.designEvent("GameplayStarted");
    EXPECT_EQ(linesOf(file).size(), 2u);
    kit.tutorialStepStarted(3);
    client.designEvent("TutorialStepStarted: 3");
    kit.tutorialStepCompleted();
    client.designEvent("TutorialStepCompleted: 3");
    client.designEvent("LevelReached: 2");

    // The kit sends the step as a number field of its own, and only when a step starts; the game's
    // client puts it in the event's name.
    const std::vector<json> expected = {
        {{"time", "2024-05-01T12:01:40.000Z"}, {"source", "kit"}, {"event", "GameplayStarted"}},
        {{"time", "2024-05-01T12:00:00.000Z"}, {"source", "game"}, {"event", "GameplayStarted"}},
        {{"time", "2024-05-01T12:01:40.250Z"},
         {"source", "kit"},
         {"event", "TutorialStepStarted"},
         {"step", 3}},
        {{"time", "2024-05-01T12:00:00.250Z"}, {"source", "game"}, {"event", "TutorialStepStarted: 3"}},
        {{"time", "2024-05-01T12:01:40.500Z"}, {"source", "kit"}, {"event", "TutorialStepCompleted"}},
        {{"time", "2024-05-01T12:00:00.500Z"}, {"source", "game"}, {"event", "TutorialStepCompleted: 3"}},
        {{"time", "2024-05-01T12:00:00.750Z"}, {"source", "game"}, {"event", "LevelReached: 2"}},
    };
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(json::parse(lines[i]), expected[i]) << lines[i];
    // Comparing parsed JSON ignores the order of the keys, so one line is also checked as text.
    EXPECT_EQ(lines[0], R"({"time":"2024-05-01T12:01:40.000Z","source":"kit","event":"GameplayStarted"})");
}

// While a game runs each event carries the game's clock beside the wall clock's, so events
// sent seconds apart in wall time by a fast headless run still tell when they happened.
TEST_F(AnalyticsTest, EventsCarryTheGameTimeBesideTheWallClockTime) {
    test::TempDir dir;
    const auto file = dir / kAnalyticsFileName;
    double gameSeconds = 612.3456;
    {
        JsonLinesSink sink(file);
        AnalyticsClient client(sink, steppingClock(1714564800.0));
        client.designEvent("GameplayStarted"); // held: keeps the time it was sent at
        // The clock is handed over by address. It is cleared again below while gameSeconds is
        // still alive, so nothing reads through that address after the test.
        setRecordClock(&gameSeconds);
        client.designEvent("LevelReached: 2");
        // The game's clock moves on between sending and delivery. An event stamped at delivery
        // would say 1500; the line has to say 612.346, which is 612.3456 rounded to milliseconds.
        gameSeconds = 1500;
        client.initialise();
        setRecordClock(nullptr);
    }
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"time":"2024-05-01T12:00:00.000Z","source":"game","event":"GameplayStarted"})");
    EXPECT_EQ(
        lines[1],
        R"({"time":"2024-05-01T12:00:00.250Z","gameTime":612.346,"source":"game","event":"LevelReached: 2"})");
    const JsonLinesRead back = readJsonLines(file);
    ASSERT_EQ(back.events.size(), 2u);
    // An event sent without a game clock reads back with a negative time, which keeps it apart
    // from one sent at game time 0.
    EXPECT_LT(back.events[0].gameTime, 0);
    EXPECT_DOUBLE_EQ(back.events[1].gameTime, 612.346);
}

// Names are outside input: whatever they hold, a line stays one valid JSON object and the
// name reads back as it was sent (bytes that aren't UTF-8 become U+FFFD).
TEST_F(AnalyticsTest, AwkwardNamesStayOneValidLineEach) {
    test::TempDir dir;
    const auto file = dir / kAnalyticsFileName;
    // The last name needs its length spelled out (4 + 1 + 4 = 9 bytes), or the string would end at
    // the zero byte.
    const std::string names[] = {
        R"(quote " and backslash \)", "two\nlines\r\n", "tab\tand\x01\x1f",
        "\"},{\"event\":\"forged\"",  "grüße 🚚",        "",
        std::string("zero\0byte", 9),
    };
    {
        JsonLinesSink sink(file);
        AnalyticsClient client(sink);
        client.initialise();
        for (const auto& n : names)
            client.designEvent(n);
        client.designEvent("bad \xff\xfe utf8 \xc3");
    }
    const auto lines = linesOf(file);
    // A newline written raw would split its event over two lines and make this count too high.
    ASSERT_EQ(lines.size(), std::size(names) + 1);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ASSERT_TRUE(json::accept(lines[i])) << lines[i];
        EXPECT_EQ(json::parse(lines[i])["event"], names[i]);
    }
    ASSERT_TRUE(json::accept(lines.back())) << lines.back();
    // Each bad byte is replaced by itself: \xff and \xfe give one U+FFFD each, and the lone lead
    // byte \xc3 at the end gives a third.
    EXPECT_EQ(json::parse(lines.back())["event"], "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8 \xEF\xBF\xBD");
}

// One run of the game that sends one design event into the file.
static void playOneEvent(const std::filesystem::path& file, const char* name) {
    // Sink and client are both gone when this returns, so two calls in a row act like two separate
    // runs of the program.
    JsonLinesSink sink(file);
    AnalyticsClient client(sink);
    client.initialise();
    client.designEvent(name);
}

TEST_F(AnalyticsTest, ALaterRunAppendsToTheFile) {
    test::TempDir dir;
    // Nothing here creates the "nested" directory, so opening the sink has to do it.
    const auto file = dir / "nested" / kAnalyticsFileName;
    for (const char* name : {"first run", "second run"})
        playOneEvent(file, name);
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["event"], "first run");
    EXPECT_EQ(json::parse(lines[1])["event"], "second run");
}

// A run killed in the middle of writing a line: the next run starts on a line of its own,
// and a reader skips the one broken line and keeps every event around it.
TEST_F(AnalyticsTest, ARunAfterAKillMidLineStartsOnAFreshLineAndReadersSkipTheBrokenOne) {
    test::TempDir dir;
    const auto file = dir / kAnalyticsFileName;
    {
        JsonLinesSink sink(file);
        AnalyticsClient client(sink);
        client.initialise();
        client.designEvent("before the kill");
    }
    const std::string whole = test::readFile(file);
    // The half line has no newline at its end. A run that simply appended would glue its first
    // event to the fragment and lose both.
    test::writeFile(file, whole + whole.substr(0, whole.size() / 2)); // the kill, halfway through a line
    for (const char* name : {"next run", "the run after"})
        playOneEvent(file, name);
    const auto lines = linesOf(file);
    // One whole line, the fragment and one line for each later run. The last run finds a proper
    // line end and so adds no blank line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(json::parse(lines[2])["event"], "next run");

    // Captures from here on, so the one warning counted below comes from the reader.
    CaptureSink log;
    const JsonLinesRead read = readJsonLines(file);
    EXPECT_EQ(read.skipped, 1);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    ASSERT_EQ(read.events.size(), 3u);
    EXPECT_EQ(read.events[0].name, "before the kill");
    EXPECT_EQ(read.events[1].name, "next run");
    EXPECT_EQ(read.events[2].name, "the run after");
    // A file that isn't there is reported through the error text; nothing is thrown.
    EXPECT_FALSE(readJsonLines(dir / "missing.jsonl").error.empty());
}

TEST_F(AnalyticsTest, EventsBeforeInitialiseAreHeldThenDeliveredOnceWithTheirOwnTimes) {
    RecordingAnalyticsSink sink;
    AnalyticsClient client(sink, steppingClock(100.0));
    client.designEvent("early");
    EXPECT_TRUE(sink.events().empty());
    EXPECT_FALSE(client.initialised());

    client.initialise();
    // A second initialise must not deliver the held event again, or three events would be counted
    // below.
    client.initialise();
    client.designEvent("late");
    ASSERT_EQ(sink.events().size(), 2u);
    EXPECT_EQ(sink.events()[0], (AnalyticsEvent{100.0, AnalyticsSource::Game, "early", std::nullopt}));
    // The clock is read once per event and not by initialise, so the second event gets the very
    // next reading, 100.25.
    EXPECT_EQ(sink.events()[1], (AnalyticsEvent{100.25, AnalyticsSource::Game, "late", std::nullopt}));
}

TEST_F(AnalyticsTest, RecordingSinkSeparatesTheKitFromDesignEvents) {
    RecordingAnalyticsSink sink;
    AnalyticsClient client(sink);
    PublisherKit kit(sink);
    client.initialise();
    kit.tutorialStepStarted(4);
    client.designEvent("TutorialStepStarted: 4");
    kit.tutorialStepCompleted();

    EXPECT_EQ(sink.names(AnalyticsSource::Game), std::vector<std::string>{"TutorialStepStarted: 4"});
    EXPECT_EQ(sink.names(AnalyticsSource::PublisherKit),
              (std::vector<std::string>{"TutorialStepStarted", "TutorialStepCompleted"}));
    EXPECT_EQ(sink.events()[0].step, 4);
    // Index 2 is the kit's completion event: the game's event sits between the two from the kit.
    // It has no step, although the kit was told step 4 before.
    EXPECT_EQ(sink.events()[2].step, std::nullopt);
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedAndNothingBreaks) {
    test::TempDir dir;
    // A directory standing at the file's path makes opening fail for any user, even one whom file
    // permissions wouldn't stop.
    std::filesystem::create_directories(dir / kAnalyticsFileName);
    CaptureSink log;
    {
        JsonLinesSink sink(dir / kAnalyticsFileName);
        EXPECT_FALSE(sink.isOpen());
        AnalyticsClient client(sink);
        client.initialise();
        for (int i = 0; i < 50; ++i)
            client.designEvent("GameplayStarted");
    }
    // One error when it can't be opened, not one per event: the drops are counted at the end.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Info, "analytics: 50 events were not written to \"" +
                                                 (dir / kAnalyticsFileName).string() + "\""));
}

// A full disk: one error for the whole run of lost events, a word when writing works again,
// and the file still reads, every whole line kept.
TEST_F(AnalyticsTest, AFullDiskCostsOneErrorAndTheFileStillReads) {
    test::SmallDisk disk("8k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    CaptureSink log;
    JsonLinesSink sink(disk.path() / kAnalyticsFileName);
    AnalyticsClient client(sink);
    client.initialise();
    client.designEvent("before");
    test::writeFile(disk.path() / "filler", std::string(64 * 1024, 'x')); // takes what is left
    // The dots alone come to 40 x 200 = 8000 bytes, so the events can't all slip into space the
    // file already holds. The first few may, which is why the check below asks for at least two
    // events and names just the first and the last.
    for (int i = 0; i < 40; ++i)
        client.designEvent("lost " + std::to_string(i) + std::string(200, '.'));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    // Frees the space again, so the next event can be written. That recovery is the one info
    // message expected, with no second error.
    std::filesystem::remove(disk.path() / "filler");
    client.designEvent("after");
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Info), 1);
    const JsonLinesRead read = readJsonLines(disk.path() / kAnalyticsFileName);
    ASSERT_GE(read.events.size(), 2u);
    EXPECT_EQ(read.events.front().name, "before");
    EXPECT_EQ(read.events.back().name, "after");
}

TEST(AnalyticsTime, IsUtcWithMilliseconds) {
    // 1714564799.9996 rounds to the nearest millisecond and has to carry into the next second,
    // minute and hour. The year 2000 is a leap year although it ends a century. Values that are no
    // number or lie far outside the calendar fall back to the epoch.
    const std::pair<double, const char*> cases[] = {
        {0.0, "1970-01-01T00:00:00.000Z"},
        {1714564800.25, "2024-05-01T12:00:00.250Z"},
        {1714564799.9996, "2024-05-01T12:00:00.000Z"},
        {951782400.5, "2000-02-29T00:00:00.500Z"},
        {std::numeric_limits<double>::quiet_NaN(), "1970-01-01T00:00:00.000Z"},
        {1e300, "1970-01-01T00:00:00.000Z"},
        {-1e300, "1970-01-01T00:00:00.000Z"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(isoUtcTime(seconds), text);
}
