/*
 * Checks the text form of an input recording in both directions. A recording is formatted and
 * parsed back, broken texts are parsed for their error messages, and real files go through
 * loadRecording. Parsing and loading both return a variant that holds either the recording or an
 * error string, so each test asserts which one it got before calling std::get, which throws on the
 * wrong one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <string>

#include "engine/input/input_recording.h"

namespace eng {
namespace {

TEST(InputRecording, EveryKindOfEventReadsBackBitForBit) {
    InputRecording r;
    r.seed = 123456789012345ull;
    r.scene = 1;
    // Frames count from 0, so with 50 of them the change at frame 49 below sits on the last frame
    // allowed.
    r.frames = 50;
    r.changes.push_back({0, Vec2(1080, 1920), {}});
    // A change without a screen size must come back as nullopt, not as a size of zero. The 1e-7f
    // guards against fixed six-digit printing, which would turn it into 0.000000.
    r.changes.push_back(
        {3,
         std::nullopt,
         {PointerEvent{1, PointerPhase::Down, {540.25f, 1500.1f}},
          PointerEvent{1, PointerPhase::Move, {0.1f + 0.2f, 1e-7f}}, KeyEvent{Key::Up, true, false},
          KeyEvent{Key::Up, true, true}, WheelEvent{{0, -1.5f}}}});
    r.changes.push_back(
        {49, Vec2(540, 960), {PointerEvent{0, PointerPhase::Cancel, {3, 4}}, KeyEvent{Key::W, false}}});

    auto back = parseRecording(formatRecording(r));
    // The message after << is evaluated only if the assertion fails, which is when the variant
    // does hold the string.
    ASSERT_TRUE(std::holds_alternative<InputRecording>(back)) << std::get<std::string>(back);
    const InputRecording& b = std::get<InputRecording>(back);
    EXPECT_EQ(b.seed, r.seed);
    EXPECT_EQ(b.scene, 1);
    EXPECT_EQ(b.frames, 50);
    // Comparing the two texts also covers what is not checked one by one below, such as the wheel
    // event and the pointer ids.
    EXPECT_EQ(formatRecording(b), formatRecording(r));
    ASSERT_EQ(b.changes.size(), 3u);
    const auto& move = std::get<PointerEvent>(b.changes[1].events[1]);
    EXPECT_EQ(move.position.x, 0.1f + 0.2f);
    EXPECT_EQ(move.position.y, 1e-7f);
    EXPECT_TRUE(std::get<KeyEvent>(b.changes[1].events[3]).repeat);
    EXPECT_FALSE(b.changes[1].screen);
    EXPECT_EQ(*b.changes[2].screen, Vec2(540, 960));
}

TEST(InputRecording, ABrokenFileIsRefusedNamingItsLine) {
    const std::string head = "scraptown-input 1\nseed 3\nscene 1\nframes 10\n";
    // The error is looked for anywhere in the message, so a case may give just a part of it.
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "not an input recording"},
        {"scraptown-input 2\n", "not an input recording"},
        {"scraptown-input 1\nseed 3\nframes 10\n", "lacks its seed, scene or frames"},
        {"scraptown-input 1\nseed -3\n", "line 2: 'seed' needs one whole number"},
        {"scraptown-input 1\nseed 3\npointer 0 down 1 2 3\n", "line 3: an event before the 'frames' line"},
        {head + "pointer 10 down 1 2 3\n", "line 5: 'pointer' needs a frame number from 0 to 9"},
        {head + "pointer 4 sideways 1 2 3\n", "line 5: 'sideways' is no pointer phase"},
        {head + "pointer 4 down 1 2\n", "line 5: 'pointer' needs a frame, a phase, an id and a position"},
        {head + "pointer 4 down 1 nan 3\n", "line 5: 'pointer' needs"},
        {head + "key 4 999 down\n", "line 5: 'key' needs a frame, a key number and down or up"},
        {head + "screen 2 0 960\n", "line 5: 'screen' needs a frame and a width and height above 0"},
        {head + "key 5 3 down\nkey 4 3 up\n", "line 6: frame 4 comes after a later one"},
        {head + "key 5 3 down\nframes 20\n", "line 6: 'frames' after the first event"},
        {head + "jump 4\n", "line 5: unknown entry 'jump'"},
        // Limits: an hours-long empty replay, a line without end, a frame of endless events.
        {"scraptown-input 1\nseed 3\nscene 1\nframes 100000000\n",
         "line 4: 'frames' 100000000 is more than the 1296000"},
        {head + std::string(300, '0'), "line 5: longer than 256 bytes"},
        {std::string(100000, '\0'), "not an input recording"},
    };
    for (const Case& c : cases) {
        auto r = parseRecording(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
        EXPECT_NE(std::get<std::string>(r).find(c.error), std::string::npos) << std::get<std::string>(r);
    }
}

TEST(InputRecording, AFrameOfTooManyEventsIsRefused) {
    std::string text = "scraptown-input 1\nseed 3\nscene 1\nframes 10\n";
    // The <= makes one event more than the limit: with 256 allowed, i runs from 0 to 256 and adds
    // 257.
    for (std::size_t i = 0; i <= kMaxRecordingEventsPerFrame; ++i)
        text += "key 4 3 down\n";
    auto r = parseRecording(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("more than 256 events in frame 4"), std::string::npos)
        << std::get<std::string>(r);
}

// Read as a stream: an endless file is refused at the first line; a file past the size limit
// when the parse gets there, not after reading it whole.
TEST(InputRecording, AnEndlessOrHugeFileIsRefusedWithoutBeingReadWhole) {
    // This device never ends and never yields a newline, so a loader that waited for either would
    // not return.
    auto endless = loadRecording("/dev/zero");
    ASSERT_TRUE(std::holds_alternative<std::string>(endless));
    EXPECT_NE(std::get<std::string>(endless).find("/dev/zero: not an input recording"), std::string::npos);

    // The process id keeps test runs at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("scrap-huge-" + std::to_string(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        // 64 MiB in lines of about 100 bytes takes some 670,000 frames, so the size limit is hit
        // before the 1000000 frames declared here run out.
        out << "scraptown-input 1\nseed 3\nscene 1\nframes 1000000\n";
        // Lines of 100 bytes or so, one frame each: sound, until there are too many of them.
        const std::string digits =
            "123.45678901234567890123456789012345678901234567890123456789012345678901234";
        std::size_t written = 0;
        // Only the event lines are counted, not the header, so the finished file is surely over
        // the limit. The stream closes with its block, which flushes everything before the load.
        for (int frame = 0; written <= kMaxRecordingBytes; ++frame) {
            const std::string line = "pointer " + std::to_string(frame) + " move 1 " + digits + " 4\n";
            out << line;
            written += line.size();
        }
    }
    auto huge = loadRecording(file);
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // big file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(std::holds_alternative<std::string>(huge));
    EXPECT_NE(std::get<std::string>(huge).find("larger than 64 MiB"), std::string::npos)
        << std::get<std::string>(huge);
}

} // namespace
} // namespace eng
