// Recorded input played back: the same seed and input give the same game, another seed another
// game, and a file that is not a recording is refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game/game_app.h"
#include "engine/core/log.h"
#include "engine/input/input_recording.h"
#include "tests/engine/store/temp_dir.h"

namespace {

// Ten seconds of the town: a thumb lands low on the screen and pushes the stick up and to the
// left for four seconds, rests, then pushes to the right.
eng::InputRecording thumbOnTheStick(std::uint64_t seed) {
    eng::InputRecording r;
    r.seed = seed;
    r.scene = 1;
    r.frames = 600;
    r.changes.push_back({0, eng::Vec2(1080, 1920), {}});
    r.changes.push_back({30, std::nullopt, {eng::PointerEvent{1, eng::PointerPhase::Down, {540, 1500}}}});
    for (int f = 31; f < 270; f += 3)
        r.changes.push_back({f,
                             std::nullopt,
                             {eng::PointerEvent{1, eng::PointerPhase::Move, {540 - 0.2f * (f - 30), 1300}}}});
    r.changes.push_back({270, std::nullopt, {eng::PointerEvent{1, eng::PointerPhase::Up, {492, 1300}}}});
    r.changes.push_back({400,
                         std::nullopt,
                         {eng::PointerEvent{1, eng::PointerPhase::Down, {540, 1500}},
                          eng::PointerEvent{1, eng::PointerPhase::Move, {700, 1480}}}});
    r.changes.push_back({560, std::nullopt, {eng::PointerEvent{1, eng::PointerPhase::Up, {700, 1480}}}});
    return r;
}

struct Outcome {
    int code;
    std::string out, err;
    std::string hash() const {
        const auto at = out.find("state hash ");
        return at == std::string::npos ? "" : out.substr(at + 11, 16);
    }
};

class Replay : public ::testing::Test {
protected:
    void SetUp() override { eng::log::setStderrEnabled(false); }
    void TearDown() override { eng::log::setStderrEnabled(true); }

    std::string file(const std::string& name, const eng::InputRecording& r) {
        const std::string path = (dir.path() / name).string();
        std::string error;
        EXPECT_TRUE(eng::saveRecording(r, path, &error)) << error;
        return path;
    }
    Outcome run(app::Options o) {
        o.saveDir = dir.path().string();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = app::runGame(o);
        Outcome r{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
        return r;
    }
    Outcome replay(const std::string& path, const std::string& record = "") {
        app::Options o;
        o.replay = path;
        o.record = record;
        return run(o);
    }

    eng::test::TempDir dir;
};

TEST_F(Replay, TheSameSeedAndInputGiveTheSameGameAndAnotherSeedAnother) {
    const std::string path = file("thumb.txt", thumbOnTheStick(7));
    const Outcome first = replay(path);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out.rfind("money ", 0), 0u) << first.out;
    EXPECT_NE(first.out.find(", districts built 0, cleaned 0, towns finished 0, state hash "),
              std::string::npos)
        << first.out;
    ASSERT_EQ(first.hash().size(), 16u) << first.out;
    const Outcome second = replay(path);
    EXPECT_EQ(second.out, first.out);

    // The thumb is what moved the game: without it the hash is another.
    eng::InputRecording still = thumbOnTheStick(7);
    still.changes.resize(1);
    EXPECT_NE(replay(file("still.txt", still)).hash(), first.hash());
    // Another seed lays out other litter and sends the game elsewhere.
    EXPECT_NE(replay(file("seed8.txt", thumbOnTheStick(8))).hash(), first.hash());

    // What a replay feeds the game is what a recorder takes down: recording the replay gives a
    // file that plays the same game again.
    const std::string again = (dir.path() / "again.txt").string();
    const Outcome recorded = replay(path, again);
    EXPECT_EQ(recorded.hash(), first.hash());
    EXPECT_EQ(replay(again).hash(), first.hash());
    auto a = eng::loadRecording(path), b = eng::loadRecording(again);
    ASSERT_TRUE(std::holds_alternative<eng::InputRecording>(b)) << std::get<std::string>(b);
    EXPECT_EQ(eng::formatRecording(std::get<eng::InputRecording>(b)),
              eng::formatRecording(std::get<eng::InputRecording>(a)));
}

// The hash trace: a line per frame, the same for the same game, and where two games part it
// shows the frame: a game without the thumb runs alike until the thumb lands on frame 30.
TEST_F(Replay, TheHashTraceShowsTheFrameWhereTwoGamesPart) {
    const auto trace = [&](const std::string& path) {
        app::Options o;
        o.replay = path;
        o.traceHashes = true;
        const Outcome r = run(o);
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<std::string> hashes;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line) && line.rfind("frame ", 0) == 0) {
            EXPECT_EQ(line,
                      "frame " + std::to_string(hashes.size()) + " hash " + line.substr(line.size() - 16))
                << line;
            hashes.push_back(line.substr(line.size() - 16));
        }
        EXPECT_EQ(line.substr(line.size() - 16), r.hash()) << "the summary line comes after the trace";
        return hashes;
    };
    const std::vector<std::string> thumb = trace(file("thumb.txt", thumbOnTheStick(7)));
    ASSERT_EQ(thumb.size(), 600u);
    EXPECT_EQ(trace(file("again.txt", thumbOnTheStick(7))), thumb);
    EXPECT_NE(thumb[100], thumb[599]) << "the game moves, and so does its hash";

    eng::InputRecording still = thumbOnTheStick(7);
    still.changes.resize(1);
    const std::vector<std::string> without = trace(file("still.txt", still));
    ASSERT_EQ(without.size(), 600u);
    std::size_t parted = 0;
    while (parted < 600 && without[parted] == thumb[parted])
        ++parted;
    EXPECT_GE(parted, 30u);
    EXPECT_LT(parted, 90u) << "the truck moves off soon after the thumb lands";
}

// The long headless run's pictures: one per interval of game time and a last one, each announced.
TEST_F(Replay, AHeadlessRunLeavesItsPicturesInTheSaveFolder) {
    app::Options o;
    o.headless = true;
    o.scene = 1;
    o.seconds = 2.5;
    o.shots = 1;
    const Outcome r = run(o);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"shot-00m01s.png", "shot-00m02s.png", "shot-last.png"}) {
        EXPECT_TRUE(std::filesystem::file_size(dir.path() / name) > 1000) << name;
        EXPECT_NE(r.out.find("screenshot: " + (dir.path() / name).string() + "\n"), std::string::npos)
            << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot-00m03s.png"));
    EXPECT_NE(r.out.find("\nmoney "), std::string::npos) << "the summary comes last";
}

// Pictures closer together than the second their names show each keep a file of their own.
TEST_F(Replay, PicturesWithinOneSecondGetNamesOfTheirOwn) {
    app::Options o;
    o.headless = true;
    o.scene = 1;
    o.seconds = 0.1;
    o.shots = 0.001;
    const Outcome r = run(o);
    ASSERT_EQ(r.code, 0) << r.err;
    int announced = 0;
    for (std::size_t at = r.out.find("screenshot: "); at != std::string::npos;
         at = r.out.find("screenshot: ", at + 1))
        ++announced;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.path().extension() == ".png";
    EXPECT_GE(announced, 5);
    EXPECT_EQ(files, announced) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot-00m00s.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot-00m00s-2.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot-last.png"));
}

TEST_F(Replay, ABadFileIsRefusedWithWhatIsWrongAndNothingRuns) {
    const std::string path = (dir.path() / "notes.txt").string();
    std::ofstream(path) << "scraptown-input 1\nseed 3\nscene 1\nframes 10\npointer 4 sideways 1 2 3\n";
    const Outcome bad = replay(path);
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.out, "") << "no summary for a game that never ran";
    EXPECT_NE(bad.err.find("notes.txt: line 5: 'sideways' is no pointer phase"), std::string::npos)
        << bad.err;

    const Outcome missing = replay((dir.path() / "nowhere.txt").string());
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read the input recording"), std::string::npos) << missing.err;
}

} // namespace
