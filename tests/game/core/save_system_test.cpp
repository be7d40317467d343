// The save store: kinds, defaults, the off switch, wrong kinds and erase-all.

#include <gtest/gtest.h>

#include "game/core/game_controller.h"
#include "game/core/money_ledger.h"
#include "game/core/save_system_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using eng::LogLevel;
using eng::StoreValue;

class SaveStore : public ::testing::Test, public test::GameFixture {
protected:
    // The switch is static and outlives the test that turns it off; left off, it would make later
    // tests in the same process save and load nothing. TearDown also runs after a failed
    // assertion.
    void TearDown() override { SaveSystemManager::saveSystemEnabled = true; }
};

TEST_F(SaveStore, EachKindIsStoredAsItsStoreKindAndReadBack) {
    SaveSystemManager::SaveField("money", 42);
    SaveSystemManager::SaveField("speed", 7.5f);
    SaveSystemManager::SaveField("name", std::string("Scrap"));
    SaveSystemManager::SaveField("literal", "Town");
    SaveSystemManager::SaveField("on", true);
    SaveSystemManager::SaveField("off", false);

    EXPECT_EQ(store.get("money"), StoreValue(42));
    EXPECT_EQ(store.get("speed"), StoreValue(7.5f));
    EXPECT_EQ(store.get("name"), StoreValue(std::string("Scrap")));
    EXPECT_EQ(store.get("literal"), StoreValue(std::string("Town")));
    // The store has no separate kind for booleans here: true is kept as the integer 1 and false as
    // 0.
    EXPECT_EQ(store.get("on"), StoreValue(1));
    EXPECT_EQ(store.get("off"), StoreValue(0));

    // Each default differs from the saved value, down to true for "off", so a load that fell back
    // to its default would fail.
    EXPECT_EQ(SaveSystemManager::LoadField("money", 0), 42);
    EXPECT_EQ(SaveSystemManager::LoadField("speed", 0.0f), 7.5f);
    EXPECT_EQ(SaveSystemManager::LoadField("name", std::string()), "Scrap");
    EXPECT_EQ(SaveSystemManager::LoadField("literal", ""), "Town");
    EXPECT_TRUE(SaveSystemManager::LoadField("on", false));
    EXPECT_FALSE(SaveSystemManager::LoadField("off", true));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(SaveStore, AnEmptyStoreGivesEveryDefaultAndWritesNothing) {
    EXPECT_EQ(SaveSystemManager::LoadField("Speed", -1), -1);
    EXPECT_EQ(SaveSystemManager::LoadField("truckMoveSpeed", 12.5f), 12.5f);
    EXPECT_EQ(SaveSystemManager::LoadField("text", std::string("dflt")), "dflt");
    EXPECT_TRUE(SaveSystemManager::LoadField("Siteunlocked", true));
    EXPECT_FALSE(SaveSystemManager::LoadField("SitecameraMoved", false));
    // Handing out a default does not save it, so the keys are still absent afterwards.
    EXPECT_EQ(store.writeCount(), 0);
}

TEST_F(SaveStore, AnyNonZeroIntegerReadsAsTrue) {
    store.setInt("flag", 5);
    EXPECT_TRUE(SaveSystemManager::LoadField("flag", false));
    // A stored 0 must win over the default of true; only a missing key gives the default.
    store.setInt("flag", 0);
    EXPECT_FALSE(SaveSystemManager::LoadField("flag", true));
}

TEST_F(SaveStore, SwitchedOffItNeitherWritesNorReads) {
    store.setInt("money", 99);
    // Seeding the store above counts as a write, so the later check compares with this number and
    // not with zero.
    const int writes = store.writeCount();
    SaveSystemManager::saveSystemEnabled = false;

    SaveSystemManager::SaveField("money", 1);
    SaveSystemManager::SaveField("flag", true);
    SaveSystemManager::SaveField("odd", 2.0); // not even the wrong-kind error
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(store.get("money"), StoreValue(99));
    // The stored 99 is ignored while the switch is off, and the caller's 7 comes back.
    EXPECT_EQ(SaveSystemManager::LoadField("money", 7), 7);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(SaveStore, WrongKindsAreRefusedWithTheirMessages) {
    store.setFloat("ratio", 0.5f);
    const int writes = store.writeCount();

    SaveSystemManager::SaveField("ratio", 2.5); // a double is not one of the four kinds
    // An enum value is refused as well; it is not quietly saved as its number.
    SaveSystemManager::SaveField("type", GameController::UpgradeTypes::Capacity);
    EXPECT_EQ(log.count(LogLevel::Error, "[SAVE] - Incorrect Data Type!"), 2);
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(store.get("ratio"), StoreValue(0.5f));

    // The zero value comes back, not the default.
    EXPECT_EQ(SaveSystemManager::LoadField("ratio", 2.5), 0.0);
    EXPECT_EQ(SaveSystemManager::LoadField("type", GameController::UpgradeTypes::Capacity),
              GameController::UpgradeTypes::Speed);
    // The type of the default decides whether a load is accepted. "count" was never stored, yet a
    // long default gives 0 and not 9, and logs the third error.
    EXPECT_EQ(SaveSystemManager::LoadField("count", 9L), 0L);
    EXPECT_EQ(log.count(LogLevel::Error, "{LOAD] - Incorrect Data Type!"), 3);
}

TEST_F(SaveStore, ClearAllDataErasesEveryKeyAndTheNextStartIsAFirstStart) {
    SaveSystemManager::SaveField("playerMoneyAmount", 250);
    // Written directly to the store, so the erase is shown to reach keys that did not come through
    // SaveField.
    store.setString("somebody else's key", "x");

    SaveSystemManager::ClearAllData();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(log.contains(LogLevel::Info, "All Data Cleared!"));
    EXPECT_EQ(SaveSystemManager::LoadField("playerMoneyAmount", 10), 10);
}

// The save and the load both run without a store, yet only one warning is logged between them. The
// load returns its default of 3, not the 5 just passed to SaveField.
TEST_F(SaveStore, UnboundItKeepsNothingAndSaysSoOnce) {
    SaveSystemManager::Bind(nullptr);
    SaveSystemManager::SaveField("money", 5);
    EXPECT_EQ(SaveSystemManager::LoadField("money", 3), 3);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(store.writeCount(), 0);
}

} // namespace
} // namespace game

namespace game {
namespace {

// A store on a disk that can fill up.
class FillingStore : public eng::MemoryStore {
public:
    bool full = false;

protected:
    bool write(std::string_view key, const eng::StoreValue& value) override {
        return !full && MemoryStore::write(key, value);
    }
    bool writeAll(const std::vector<eng::StoreEntry>& entries) override {
        return !full && MemoryStore::writeAll(entries);
    }
};

// A balance and its ledger entry commit together; while the disk is full the store keeps
// the last commit whole and the game reads its own latest values; once there is room the
// next commit carries what was held back, and balance and ledger agree again.
TEST(SaveBatches, CommitTogetherAndWhatAFullDiskHeldBackGoesWithTheNextCommit) {
    eng::log::setStderrEnabled(false);
    FillingStore disk;
    SaveSystemManager::Bind(&disk);
    auto pay = [](int before, int amount, const MoneyReason& why) {
        SaveBatch together;
        SaveSystemManager::SaveField("playerMoneyAmount", before + amount);
        ledger::Append(before, amount, why);
    };
    pay(20, 5, MoneyReason::pickup()); // 20 were there before the ledger began
    EXPECT_EQ(disk.getInt("playerMoneyAmount"), 25);
    EXPECT_EQ(ledger::Sum(ledger::Read(disk)), 25);
    EXPECT_EQ(ledger::Read(disk).front().reason, "opening balance");

    disk.full = true;
    pay(25, -10, MoneyReason::site("Exchange"));
    SaveSystemManager::SaveField("activeTutorialIndex", 2);
    EXPECT_EQ(disk.getInt("playerMoneyAmount"), 25) << "the last whole commit stays";
    EXPECT_EQ(ledger::Sum(ledger::Read(disk)), 25);
    EXPECT_EQ(SaveSystemManager::LoadField("playerMoneyAmount", 0), 15) << "the game reads its own latest";

    disk.full = false;
    pay(15, 5, MoneyReason::pickup());
    EXPECT_EQ(disk.getInt("playerMoneyAmount"), 20);
    EXPECT_EQ(disk.getInt("activeTutorialIndex"), 2);
    const std::vector<LedgerEntry> entries = ledger::Read(disk);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].reason, "site Exchange");
    EXPECT_EQ(ledger::Sum(entries), 20);
    SaveSystemManager::Bind(nullptr);
    eng::log::setStderrEnabled(true);
}

// Hours of pickups: the save keeps the latest entries in full and carries the sum of the rest,
// so it stops growing while balance and ledger still agree.
TEST(MoneyLedger, ALongGameKeepsTheSaveItsSizeAndTheSumRight) {
    eng::MemoryStore store;
    SaveSystemManager::Bind(&store);
    int money = 7; // there before the ledger began
    std::size_t keysAtFull = 0;
    for (int i = 0; i < 3 * ledger::kKept; ++i) {
        const int amount = i % 10 == 9 ? -30 : 6;
        SaveBatch together;
        SaveSystemManager::SaveField("playerMoneyAmount", money + amount);
        ledger::Append(money, amount, i % 10 == 9 ? MoneyReason::site("Exchange") : MoneyReason::pickup());
        money += amount;
        if (i == ledger::kKept + 50) keysAtFull = store.size();
    }
    EXPECT_EQ(store.size(), keysAtFull) << "the save stopped growing";
    EXPECT_EQ(store.getInt(ledger::kCountKey), 3 * ledger::kKept + 1);
    const std::vector<LedgerEntry> entries = ledger::Read(store);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(ledger::kKept) + 1);
    EXPECT_EQ(entries.front().reason, "earlier entries");
    EXPECT_EQ(entries.back().reason, "site Exchange") << "the newest entry comes last";
    EXPECT_EQ(ledger::Sum(entries), money);
    EXPECT_EQ(store.getInt("playerMoneyAmount"), money);
    // A site's payments keep their sum and count past their slots; pickups only the total.
    int paidToSite = 0;
    for (const LedgerEntry& e : entries)
        if (e.reason == "site Exchange") paidToSite += e.amount;
    EXPECT_EQ(store.getInt(ledger::carriedSumKey("site Exchange")) + paidToSite,
              -30 * 3 * ledger::kKept / 10);
    EXPECT_EQ(store.getInt(ledger::carriedCountKey("site Exchange")), 2 * ledger::kKept / 10);
    EXPECT_FALSE(store.hasKey(ledger::carriedSumKey("pickup")));
    SaveSystemManager::Bind(nullptr);
}

} // namespace
} // namespace game

namespace game {
namespace {

class CountingSyncs : public eng::MemoryStore {
public:
    int syncs = 0;
    bool sync() override {
        ++syncs;
        return true;
    }
};

// A power cut costs a few seconds of play at most: the oldest commit not yet synced is synced
// within kSyncAfterSeconds of play; a purchase or a site's completion at once.
TEST(SaveSync, CommitsAreSyncedWithinSecondsOfPlayAndAtOnceWhenTheyMustNeverBeLost) {
    CountingSyncs store;
    SaveSystemManager::Bind(&store);
    const double after = SaveSystemManager::kSyncAfterSeconds;
    EXPECT_LE(after, 10.0);
    SaveSystemManager::SyncIfDue(0);
    SaveSystemManager::SyncIfDue(100);
    EXPECT_EQ(store.syncs, 0) << "nothing committed, nothing to sync";

    SaveSystemManager::SaveField("playerMoneyAmount", 5);
    SaveSystemManager::SyncIfDue(100);                     // the first frame end after the commit
    SaveSystemManager::SaveField("playerMoneyAmount", 10); // more commits don't push the sync back
    SaveSystemManager::SyncIfDue(100 + after - 0.02);
    EXPECT_EQ(store.syncs, 0);
    SaveSystemManager::SyncIfDue(100 + after);
    EXPECT_EQ(store.syncs, 1);
    SaveSystemManager::SyncIfDue(200);
    EXPECT_EQ(store.syncs, 1) << "nothing new since";

    {
        SaveBatch purchase(SaveBatch::Sync::Now);
        SaveSystemManager::SaveField("Speed", 0);
        EXPECT_EQ(store.syncs, 1) << "not before the commit";
    }
    EXPECT_EQ(store.syncs, 2);
    SaveSystemManager::SyncIfDue(300);
    EXPECT_EQ(store.syncs, 2);
    SaveSystemManager::Bind(nullptr);
}

} // namespace
} // namespace game
