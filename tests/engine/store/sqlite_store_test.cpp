// The SQLite file itself: durability, damaged files, where it lives.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/store/open_store.h"
#include "engine/store/sqlite_store.h"
#include "temp_dir.h"

using namespace eng;
using test::readFile;
using test::TempDir;
using test::writeFile;

namespace {

// The stderr switch is global, so it is restored in TearDown, which runs even when an ASSERT ends
// the test body early.
class QuietLog : public ::testing::Test {
protected:
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }
};

// Runs SQL on a file behind the store's back.
void rawSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message and the caller must free it. On success it stays null, which
    // sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns the first column of the first row as text, or an empty string when the query fails or
// has no rows. The value must not be NULL, since a string can't be built from a null pointer.
std::string rawQuery(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // The text belonged to the statement, so it was copied before this. The statement must be
    // finalized before the close, which otherwise fails as busy.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

using SqliteStoreTest = QuietLog;

TEST_F(SqliteStoreTest, FileIsInWalModeWithNativeValues) {
    TempDir dir;
    {
        auto store = SqliteStore::open(dir / "save.db");
        ASSERT_NE(store, nullptr);
        store->setInt("levelIndex", 3);
        store->setString("name", "x");
    }
    // WAL mode is recorded in the file itself, so this separate connection sees it after the store
    // has closed. Other journal modes would not survive the reopening.
    EXPECT_EQ(rawQuery(dir / "save.db", "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(rawQuery(dir / "save.db", "SELECT typeof(value) FROM entries WHERE key = 'levelIndex'"),
              "integer");
    EXPECT_EQ(rawQuery(dir / "save.db", "SELECT value FROM entries WHERE key = 'name'"), "x");
}

// The game is killed at some moment while it saves a counter again and again and reports
// each save that returned: the store, reopened, holds at least the last one reported.
// A flush settles the write-ahead log into the file itself: a copy of the database file
// alone, taken while the store is still open, already holds what was written.
TEST_F(SqliteStoreTest, FlushPutsTheWritesIntoTheDatabaseFileItself) {
    TempDir dir;
    auto store = SqliteStore::open(dir / "save.db");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->setInt("settings.musicOn", 0));
    ASSERT_TRUE(store->flush());
    std::filesystem::copy_file(dir / "save.db", dir / "copy.db");
    EXPECT_EQ(rawQuery(dir / "copy.db", "SELECT value FROM entries WHERE key = 'settings.musicOn'"), "0");
}

// The game is killed at some moment while it saves a counter again and again and reports
// each save that returned: the store, reopened, holds at least the last one reported.
TEST_F(SqliteStoreTest, ProcessKilledWhileWritingLosesNothingItWrote) {
    TempDir dir;
    const std::filesystem::path file = dir / "save.db";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);

    // The fork comes before the store is opened, because a SQLite connection must not be carried
    // across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        auto store = SqliteStore::open(file);
        // _exit ends the child without running the test program's exit handlers. The codes 2, 3
        // and 4 tell the parent which step failed.
        if (!store) _exit(2);
        for (std::int32_t i = 1;; ++i) {
            if (!store->setInt("counter", i) || !store->setString("counterText", std::to_string(i))) _exit(3);
            // The number is sent only after both setters returned, so whatever the parent reads
            // has already been saved.
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // The parent must drop its own write end, or the reads below would never see end of file once
    // the child is dead.
    close(pipeFds[1]);
    std::int32_t reported = 0, value = 0;
    // Stops after 300 reports, or sooner if the child ends and the pipe runs dry.
    while (reported < 300 && read(pipeFds[0], &value, sizeof value) == sizeof value)
        reported = value;
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    waitpid(child, &status, 0);
    // Tells a death by signal from an early _exit, whose code then names the failed step.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended early with " << WEXITSTATUS(status);
    // The child kept writing until the kill, so reports may still sit in the pipe. Without
    // draining them, reported could lag far behind the stored counter and the upper bound below
    // would fail.
    while (read(pipeFds[0], &value, sizeof value) == sizeof value)
        reported = value;
    close(pipeFds[0]);
    ASSERT_GE(reported, 300);

    CaptureSink log;
    auto store = SqliteStore::open(file);
    ASSERT_NE(store, nullptr);
    // The child may have saved one more than it managed to report.
    std::int32_t counter = store->getInt("counter", -1);
    EXPECT_GE(counter, reported);
    EXPECT_LE(counter, reported + 1);
    std::string text = store->getString("counterText");
    // The text is saved after the counter. With 300 as the last report, a kill between the two
    // setters leaves counter 301 and text "300"; a kill just before the pipe write leaves both at
    // 301.
    EXPECT_TRUE(text == std::to_string(reported) || text == std::to_string(reported + 1)) << text;
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// The name becomes part of the generated test name, so it must be made of letters, digits and
// underscores. The damage function runs while the store is closed.
struct DamagedCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
};

class DamagedFile : public QuietLog, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshStoreStartsWithAnError) {
    TempDir dir;
    const std::filesystem::path file = dir / "save.db";
    {
        auto store = SqliteStore::open(file);
        ASSERT_NE(store, nullptr);
        // 400 values of 100 bytes make at least 40,000 bytes, enough for many pages, so cutting
        // the file or scribbling over it hits real data.
        for (int i = 0; i < 400; ++i)
            store->setString("key" + std::to_string(i), std::string(100, 'v'));
        store->setInt("playerMoneyAmount", 999);
    }
    GetParam().damage(file);
    // Taken after the damage but before the reopen, so it can be compared with the file that was
    // set aside.
    const std::string damagedBytes = readFile(file);

    CaptureSink log;
    auto store = SqliteStore::open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->hasKey("playerMoneyAmount"));
    EXPECT_EQ(store->getInt("playerMoneyAmount", 7), 7);

    // Fatal on purpose: the next line takes the last entry, which an empty log would not have.
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    const std::string& message = log.entries().back().message;
    EXPECT_NE(message.find("is damaged"), std::string::npos) << message;

    // The damaged file is kept, byte for byte, under the name the log gives.
    std::filesystem::path aside;
    for (const auto& p : filesIn(dir.path())) {
        if (p.filename().string().starts_with("save.db.damaged-") && !p.string().ends_with("-wal")) aside = p;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(message.find(aside.string()), std::string::npos) << message;
    EXPECT_EQ(readFile(aside), damagedBytes);

    // The fresh store works and keeps what is written to it.
    store->setInt("playerMoneyAmount", 5);
    // Closes the first connection before the next open. A plain assignment would open the new
    // store while the old one still held the file.
    store.reset();
    log.clear();
    store = SqliteStore::open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("playerMoneyAmount", 7), 5);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamagedCase{"NotADatabase", [](const auto& f) { writeFile(f, "money=999\nthis is no database\n"); }},
        DamagedCase{"HeaderZeroed",
                    [](const auto& f) {
                        std::string bytes = readFile(f);
                        std::fill(bytes.begin(), bytes.begin() + 100, '\0');
                        writeFile(f, bytes);
                    }},
        DamagedCase{"CutShort",
                    [](const auto& f) {
                        std::string bytes = readFile(f);
                        writeFile(f, bytes.substr(0, bytes.size() / 2));
                    }},
        DamagedCase{"PagesScribbled",
                    [](const auto& f) {
                        std::string bytes = readFile(f);
                        for (std::size_t i = 4096; i < bytes.size(); i += 4096) {
                            for (std::size_t j = 0; j < 64 && i + j < bytes.size(); ++j)
                                bytes[i + j] = '\x5a';
                        }
                        writeFile(f, bytes);
                    }},
        DamagedCase{
            "OtherProgramsDatabase",
            [](const auto& f) {
                std::filesystem::remove(f);
                rawSql(
                    f,
                    "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
            }},
        DamagedCase{"OtherSchemaSameId",
                    [](const auto& f) {
                        rawSql(f,
                               "DROP TABLE entries; CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT);");
                    }},
        // Keys out of order in the tree: a light check passes it, and writes to it then
        // report success but don't read back.
        DamagedCase{"KeysOutOfOrder",
                    [](const auto& f) {
                        std::string bytes = readFile(f);
                        const std::size_t at = bytes.find("playerMoneyAmount");
                        ASSERT_NE(at, std::string::npos);
                        bytes.replace(at, 17, std::string(17, 'a'));
                        writeFile(f, bytes);
                    }},
        DamagedCase{"NewerFormat", [](const auto& f) { rawSql(f, "PRAGMA user_version = 99;"); }}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Not damage: the file can't be opened at all. It must be left exactly as it is.
TEST_F(SqliteStoreTest, UnopenableFileIsLeftAloneAndTheGameRunsOnMemory) {
    TempDir dir;
    // A directory stands where the file should be, so SQLite can't open it. The file inside shows
    // later whether the content was touched.
    std::filesystem::create_directories(dir / "save.db");
    writeFile(dir / "save.db" / "inside", "keep me");

    CaptureSink log;
    EXPECT_EQ(SqliteStore::open(dir / "save.db"), nullptr);
    EXPECT_GE(log.count(LogLevel::Error), 1);

    log.clear();
    auto store = openSaveStore(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->setInt("a", 1));
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "store: progress of this run won't be kept"));
    // Only the directory itself remains, so nothing was moved aside or created next to it.
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
    EXPECT_EQ(readFile(dir / "save.db" / "inside"), "keep me");
}

// save.db -> /dev/null (or a folder): said plainly, and no talk of journals.
TEST_F(SqliteStoreTest, ADeviceInTheSavesPlaceIsRefusedAsNoFile) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/null", dir / "save.db");
    CaptureSink log;
    EXPECT_EQ(SqliteStore::open(dir / "save.db"), nullptr);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.entries()[0].message.find("it is not a file but a device"), std::string::npos)
        << log.entries()[0].message;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "save.db"));
}

TEST_F(SqliteStoreTest, AnEmptyFileStartsAFreshStoreWithAWarning) {
    TempDir dir;
    writeFile(dir / "save.db", "");
    CaptureSink log;
    auto store = SqliteStore::open(dir / "save.db");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("playerMoneyAmount", 7), 7);
    EXPECT_TRUE(store->setInt("playerMoneyAmount", 5));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    ASSERT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_NE(log.entries().back().message.find("is empty (0 bytes)"), std::string::npos);
}

// One entry damaged behind the store's back reads as missing, never as garbage.
TEST_F(SqliteStoreTest, DamagedEntryReadsAsTheDefault) {
    TempDir dir;
    // The temporary store is destroyed at the end of this statement, so it is closed before the
    // raw SQL runs.
    SqliteStore::open(dir / "save.db")->setInt("good", 1);
    // Three different faults: text where an integer is read, 99999999999, which is above the
    // 32-bit maximum of 2147483647, and 7 in the second column where the other rows have 0. Each
    // read below gives the default and logs one error.
    rawSql(dir / "save.db", "INSERT INTO entries VALUES('money', 0, 'lots');"
                            "INSERT INTO entries VALUES('huge', 0, 99999999999);"
                            "INSERT INTO entries VALUES('kind', 7, 1);");
    auto store = SqliteStore::open(dir / "save.db");
    CaptureSink log;
    EXPECT_EQ(store->getInt("money", 10), 10);
    EXPECT_EQ(store->getInt("huge", 10), 10);
    EXPECT_EQ(store->getInt("kind", 10), 10);
    EXPECT_EQ(store->getInt("good", 10), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    // A write replaces the damaged row, so the key is usable again.
    EXPECT_TRUE(store->setInt("money", 3));
    EXPECT_EQ(store->getInt("money", 10), 3);
}

// A float written by someone else as a double no float can hold reads as an infinity, for
// the game's range checks to catch, never as whatever a bad conversion makes of it.
TEST_F(SqliteStoreTest, AFloatBeyondAnyFloatReadsAsInfinity) {
    TempDir dir;
    SqliteStore::open(dir / "save.db")->setInt("good", 1);
    rawSql(dir / "save.db", "INSERT INTO entries VALUES('truckMoveSpeed', 1, 1e39), ('low', 1, -1e300);");
    auto store = SqliteStore::open(dir / "save.db");
    EXPECT_EQ(store->getFloat("truckMoveSpeed"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->getFloat("low"), -std::numeric_limits<float>::infinity());
}

TEST(SaveFolder, FollowsTheDataHomeRules) {
    // An absolute first path wins. An empty or relative one is ignored in favour of .local/share
    // under home, and if home isn't absolute either, the result is an empty path.
    struct Case {
        std::string_view xdg, home;
        std::filesystem::path expected;
    } cases[] = {
        {"/data", "/home/p", "/data/scraptown"},
        {"", "/home/p", "/home/p/.local/share/scraptown"},
        {"relative/dir", "/home/p", "/home/p/.local/share/scraptown"},
        {"", "", ""},
        {"", "not/absolute", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveFolderFor(c.xdg, c.home), c.expected) << c.xdg << " " << c.home;
}

TEST_F(SqliteStoreTest, OpenSaveStoreCreatesTheFolderAndKeepsTheFileThere) {
    TempDir dir;
    // Neither level exists yet, so both have to be created.
    const std::filesystem::path folder = dir / "deeper/scraptown";
    {
        CaptureSink log;
        auto store = openSaveStore(folder);
        store->setInt("levelIndex", 2);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "save.db"));
    EXPECT_EQ(openSaveStore(folder)->getInt("levelIndex"), 2);
}

// A save folder we may not look into (mode 000): the save in it is hidden, not absent, so
// the player is told it cannot be read instead of that it is read-only. Root reads through
// the mode bits, so there the case can't arise and the test is skipped.
TEST_F(SqliteStoreTest, ASaveFolderThatCannotBeReadIsSaidSoAndLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: mode 000 doesn't stop root from reading";
    TempDir dir;
    const std::filesystem::path folder = dir / "scraptown";
    openSaveStore(folder)->setInt("levelIndex", 5);
    std::filesystem::permissions(folder, std::filesystem::perms::none);
    CaptureSink log;
    auto store = openSaveStore(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("levelIndex", -1), -1);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    const std::string said = log.entries().front().message;
    EXPECT_NE(said.find("cannot read save folder"), std::string::npos) << said;
    EXPECT_EQ(said.find("read-only"), std::string::npos) << said;
    EXPECT_EQ(openSaveStore(folder)->getInt("levelIndex"), 5) << "the save is untouched";
}
