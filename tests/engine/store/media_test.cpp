// The save on real media that fails: a small filesystem that fills up, and one that is
// mounted read-only. Both need a tmpfs mount, so they are skipped where the machine
// doesn't allow one (not root, or no mount rights in a container).

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <string>

#include "engine/core/log.h"
#include "engine/store/open_store.h"
#include "engine/store/sqlite_store.h"
#include "small_disk.h"
#include "temp_dir.h"

using namespace eng;
using test::readFile;
using test::SmallDisk;

namespace {

class Media : public ::testing::Test {
protected:
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }
};

int errorsContaining(const CaptureSink& log, const std::string& text) {
    int n = 0;
    for (const LogEntry& e : log.entries())
        if (e.level == LogLevel::Error && e.message.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace

// The disk fills up during play: one error naming the cause, every commit before it intact,
// the failing commit not half in, and saving picks up again once there is room.
TEST_F(Media, AFullDiskLosesNothingSavedAndSavingResumesWithRoom) {
    SmallDisk disk("96k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    const std::filesystem::path file = disk.path() / "save.db";
    CaptureSink log;
    auto store = SqliteStore::open(file);
    ASSERT_NE(store, nullptr);

    // Every commit is a balance with the entry that explains it, as the game saves money.
    int committed = 0;
    int failures = 0;
    for (int n = 1; n <= 400 && failures < 20; ++n) {
        const bool ok = store->setAll(
            {{"balance", StoreValue(n)}, {"entry" + std::to_string(n), StoreValue(std::string(900, 'x'))}});
        if (ok && failures == 0) committed = n;
        if (!ok) ++failures;
    }
    ASSERT_GT(committed, 5) << "the disk filled before the game saved anything";
    ASSERT_GT(failures, 0) << "the disk never filled";
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "one error for the whole run of failures";
    EXPECT_EQ(errorsContaining(log, "no space left on the device"), 1) << log.entries().front().message;

    EXPECT_EQ(store->getInt("balance"), committed);
    EXPECT_TRUE(store->hasKey("entry" + std::to_string(committed)));
    EXPECT_FALSE(store->hasKey("entry" + std::to_string(committed + 1))) << "no half-applied commit";

    // Room again: the next save works and says so once.
    ASSERT_TRUE(disk.remount("size=8m"));
    log.clear();
    EXPECT_TRUE(
        store->setAll({{"balance", StoreValue(committed + 1)}, {"entry", StoreValue(std::string("y"))}}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Info), 1);
    store.reset();

    auto again = SqliteStore::open(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInt("balance"), committed + 1);
    EXPECT_TRUE(again->hasKey("entry" + std::to_string(committed)));
}

// Another program fills the disk and frees it again; the game saves all along, far more
// commits than the write-ahead log holds before a checkpoint. Once the space is back every
// save works: the log itself must not eat the little room the disk has.
TEST_F(Media, AfterTheDiskWasFullSavingGoesOnForGood) {
    SmallDisk disk("512k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    CaptureSink log;
    auto store = SqliteStore::open(disk.path() / "save.db");
    ASSERT_NE(store, nullptr);
    int n = 0;
    auto save = [&] {
        ++n;
        return store->setAll(
            {{"balance", StoreValue(n)}, {"entry" + std::to_string(n), StoreValue(std::string(40, 'x'))}});
    };
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(save());
    test::writeFile(disk.path() / "filler", std::string(1024 * 1024, 'f')); // as much as fits
    int failed = 0;
    for (int i = 0; i < 50; ++i)
        failed += !save();
    EXPECT_GT(failed, 0);
    std::filesystem::remove(disk.path() / "filler");
    ASSERT_TRUE(save());
    // Full once more, and free again: the same cause is not told twice.
    test::writeFile(disk.path() / "filler", std::string(1024 * 1024, 'f'));
    for (int i = 0; i < 10; ++i)
        save();
    std::filesystem::remove(disk.path() / "filler");
    int failedAfter = 0;
    for (int i = 0; i < 600; ++i)
        failedAfter += !save();
    EXPECT_EQ(failedAfter, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(store->getInt("balance"), n);
}

// A save on a read-only disk: the saved progress loads, the run plays in memory, and the
// player is told once, at start, that this run's progress won't be kept.
TEST_F(Media, AReadOnlySaveLoadsAndPlaysInMemoryWithOneError) {
    SmallDisk disk("1m");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    openSaveStore(disk.path())->setInt("levelIndex", 3);
    ASSERT_TRUE(disk.remount("", MS_RDONLY));
    const std::string before = readFile(disk.path() / "save.db");

    CaptureSink log;
    auto store = openSaveStore(disk.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("levelIndex"), 3);
    EXPECT_TRUE(store->setInt("levelIndex", 4));
    EXPECT_EQ(store->getInt("levelIndex"), 4);
    EXPECT_TRUE(store->setAll({{"playerMoneyAmount", StoreValue(5)}}));
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_EQ(errorsContaining(log, "won't be kept"), 1);
    EXPECT_EQ(errorsContaining(log, "read-only"), 1);
    store.reset();
    EXPECT_EQ(readFile(disk.path() / "save.db"), before);

    // A save whose last commits are still in its write-ahead log (its run ended on a full
    // disk, or was killed) loads them too.
    SmallDisk left("1m");
    {
        test::TempDir live;
        auto running = SqliteStore::open(live / "save.db");
        for (int i = 0; i < 5; ++i)
            running->setInt("levelIndex", i);
        for (const char* name : {"save.db", "save.db-wal", "save.db-shm"})
            std::filesystem::copy_file(live / name, left.path() / name);
    }
    ASSERT_GT(std::filesystem::file_size(left.path() / "save.db-wal"), 0u);
    ASSERT_TRUE(left.remount("", MS_RDONLY));
    log.clear();
    EXPECT_EQ(openSaveStore(left.path())->getInt("levelIndex"), 4);
    EXPECT_EQ(log.count(LogLevel::Error), 1);

    // A read-only disk with no save on it yet: a fresh game in memory, one error.
    SmallDisk empty("1m");
    ASSERT_TRUE(empty.remount("", MS_RDONLY));
    log.clear();
    auto fresh = openSaveStore(empty.path() / "scraptown");
    EXPECT_EQ(fresh->getInt("levelIndex", -1), -1);
    EXPECT_TRUE(fresh->setInt("levelIndex", 1));
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.entries().front().message;
    EXPECT_EQ(errorsContaining(log, "won't be kept"), 1);
}
