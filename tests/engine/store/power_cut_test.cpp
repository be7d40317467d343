// A power cut under the store. A file layer under SQLite keeps, for the database and its
// write-ahead log, the bytes the disk was made to keep (at each sync) and the writes since.
// At a random moment the power goes: every file becomes its synced bytes plus a random prefix
// of the later writes, as a disk that wrote some of its cache in order would leave it. Then
// the store must open whole (its integrity check passes, nothing is moved aside) on the state
// of one of its commits, and on none older than the last the store synced.
//
// A store that skipped its syncs (synchronous=OFF, a sync() that does nothing) loses synced
// commits here: a checkpoint copies the log into a database file the disk never kept, and
// the log then starts over.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/power_cut_shim.h"

namespace eng {
namespace {

using namespace test::power;

// The game's kind of commit: a counter, the balance and a ledger entry, and now and then a
// site's paid amount, all in one commit numbered n. The state after commit n is known.
std::vector<StoreEntry> commitNumber(int n) {
    std::vector<StoreEntry> out{
        {"n", StoreValue(n)},
        {"balance", StoreValue(5 * n)},
        {"entry" + std::to_string(n % 300), StoreValue(std::string(24, char('a' + n % 26)))}};
    if (n % 7 == 0) out.emplace_back("site" + std::to_string(n % 13), StoreValue(n));
    return out;
}

std::map<std::string, StoreValue> stateAfter(int n) {
    std::map<std::string, StoreValue> state;
    for (int i = 1; i <= n; ++i)
        for (auto& [key, value] : commitNumber(i))
            state[key] = value;
    return state;
}

std::string firstDifference(const std::map<std::string, StoreValue>& found,
                            const std::map<std::string, StoreValue>& want) {
    for (const auto& [key, value] : want) {
        auto it = found.find(key);
        if (it == found.end()) return key + " is missing";
        if (it->second != value) return key + " differs";
    }
    if (found.size() != want.size()) return "extra keys";
    return "";
}

TEST(PowerCut, TheStoreOpensWholeOnACommitNoOlderThanItsLastSync) {
    log::setStderrEnabled(false);
    installShim();
    std::mt19937 random(20270104);
    test::TempDir dir;
    const std::filesystem::path file = dir / "save.db";
    int committed = 0, lost = 0, checks = 0, mostLost = 0;
    int synced = 0; // the last commit the store was made to sync
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CaptureSink log;
        {
            auto store = SqliteStore::open(file);
            ASSERT_NE(store, nullptr);
            ASSERT_EQ(log.count(LogLevel::Error), 0) << log.entries().front().message;
            if (round > 0) {
                // The state of one whole commit, no older than the last sync before the cut.
                const int at = store->getInt("n", 0);
                ++checks;
                EXPECT_GE(at, synced) << "a synced commit was lost";
                EXPECT_LE(at, committed);
                std::map<std::string, StoreValue> found;
                for (auto& [key, value] : store->entries())
                    found[key] = value;
                EXPECT_EQ(firstDifference(found, stateAfter(at)), "")
                    << "the store is on no commit's state (commit " << at << ")";
                lost += committed - at;
                mostLost = std::max(mostLost, committed - at);
                committed = synced = at;
            }
            // Enough commits for a few checkpoints, a sync every so often.
            const int commits = std::uniform_int_distribution<int>(1, 2500)(random);
            const int every = std::uniform_int_distribution<int>(1, 60)(random);
            for (int i = 0; i < commits; ++i) {
                ASSERT_TRUE(store->setAll(commitNumber(++committed)));
                if (committed % every == 0 && store->sync()) synced = committed;
            }
            powerOff();
        }
        cut(random);
    }
    removeShim();
    log::setStderrEnabled(true);
    EXPECT_EQ(checks, 29);
    RecordProperty("commits_lost_to_cuts", lost);
    std::printf("power cuts: %d checks, %d commits lost in all, at most %d in one cut\n", checks, lost,
                mostLost);
}

} // namespace
} // namespace eng
