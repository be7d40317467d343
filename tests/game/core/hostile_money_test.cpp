// Saves written by someone else: the money ledger's arithmetic holds at every limit of an
// int, and a damaged balance is recovered from the ledger when the ledger is whole.

#include <gtest/gtest.h>

#include <climits>

#include "game/core/money_ledger.h"
#include "tests/game/core/game_scene.h"

namespace game {
namespace {

using test::GameScene;

// Feeds the ledger and the scene's start-up with stores filled by hand, using values normal play
// would hardly leave behind. The ledger tests run without a scene, so this guard binds their store
// to the static SaveSystemManager and unbinds it at the end; declared after the store, it is
// destroyed first, so no pointer to a dead store stays bound. The balance tests let GameScene do
// the loading: the store is filled first, then the scene loads and runs one frame, and only then
// are balance, label, store and log compared.
struct Bound {
    explicit Bound(eng::KeyValueStore& store) { SaveSystemManager::Bind(&store); }
    ~Bound() { SaveSystemManager::Bind(nullptr); }
};

TEST(HostileLedger, ACountAtTheEndOfAnIntStepsBackAndKeepsEveryEntryAndTheSum) {
    eng::MemoryStore store;
    Bound bound(store);
    // A full ledger of ones, its count two short of the end of an int.
    for (int slot = 0; slot < ledger::kKept; ++slot) {
        // All slots are alike, so it doesn't matter which of them a count this high points to.
        store.setInt(ledger::amountKey(slot), 1);
        store.setString(ledger::reasonKey(slot), "pickup");
    }
    store.setInt(ledger::kCountKey, INT32_MAX - 1);
    store.setInt(ledger::kCarriedKey, 0);
    // The first append can still bring the count to INT32_MAX; the next would overflow it. The
    // balances passed, 1000, 1005 and 1010, match the ledger's sum before each call.
    for (int i = 0; i < 3; ++i)
        ledger::Append(1000 + 5 * i, 5, MoneyReason::pickup());
    const int count = store.getInt(ledger::kCountKey);
    // A count above kKept still says that every slot is in use.
    EXPECT_GT(count, ledger::kKept);
    EXPECT_LT(count, 3 * ledger::kKept);
    // 1000 ones and three fives: entries pushed out of their slots must live on in the carried
    // sum.
    EXPECT_EQ(ledger::Sum(ledger::Read(store)), 1015);
    EXPECT_EQ(ledger::Read(store).back().reason, "pickup");
}

TEST(HostileLedger, AnAmountBeyondAnIntIsSavedAsEntriesThatEachFitAndAddUp) {
    eng::MemoryStore store;
    Bound bound(store);
    ledger::Append(0, std::int64_t{INT32_MAX} + 10, MoneyReason{"correction"});
    // This is -4294967296. Two entries of -INT32_MAX reach only -4294967294, so it takes at least
    // three.
    ledger::Append(INT32_MAX, std::int64_t{INT32_MIN} * 2, MoneyReason{"correction"});
    const std::vector<LedgerEntry> entries = ledger::Read(store);
    for (const LedgerEntry& e : entries) {
        EXPECT_NE(e.amount, INT32_MIN) << "no entry that can't be negated";
        EXPECT_EQ(e.reason, "correction");
    }
    EXPECT_EQ(ledger::Sum(entries), std::int64_t{INT32_MAX} + 10 + std::int64_t{INT32_MIN} * 2);
}

// A ledger of three entries adding up to 40.
void writeLedger(eng::MemoryStore& store) {
    // 20 + 25 - 5 = 40. The carried sum is left unset and has to count as nothing.
    const int amounts[] = {20, 25, -5};
    for (int i = 0; i < 3; ++i) {
        store.setInt(ledger::amountKey(i), amounts[i]);
        store.setString(ledger::reasonKey(i), "pickup");
    }
    store.setInt(ledger::kCountKey, 3);
}

TEST(HostileBalance, ADamagedBalanceIsRecoveredFromAWholeLedgerOrCorrectedAgainstIt) {
    struct Case {
        const char* name;
        std::function<void(eng::MemoryStore&)> damage;
        bool ledgerWhole;
        int expected;
    };
    const Case cases[] = {
        {"negative", [](eng::MemoryStore& s) { s.setInt("playerMoneyAmount", -500); }, true, 40},
        {"lowest int", [](eng::MemoryStore& s) { s.setInt("playerMoneyAmount", INT32_MIN); }, true, 40},
        {"a float", [](eng::MemoryStore& s) { s.setFloat("playerMoneyAmount", 9e9f); }, true, 40},
        {"a text", [](eng::MemoryStore& s) { s.setString("playerMoneyAmount", "lots"); }, true, 40},
        {"missing", [](eng::MemoryStore&) {}, true, 40},
        {"negative, ledger damaged",
         [](eng::MemoryStore& s) {
             s.setInt("playerMoneyAmount", -500);
             // One unreadable entry spoils the whole ledger: the 15 left in the other two is not
             // used, and the balance falls to 0.
             s.setString(ledger::amountKey(1), "x");
         },
         false, 0},
        {"lowest int, ledger count damaged",
         [](eng::MemoryStore& s) {
             s.setInt("playerMoneyAmount", INT32_MIN);
             s.setInt(ledger::kCountKey, -4);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene g;
        writeLedger(g.store);
        // Damage comes after the ledger is written, so that it can overwrite parts of it, and
        // before the load that has to cope with it.
        c.damage(g.store);
        g.load();
        g.runner.stepFrame();
        EXPECT_EQ(g.gm->playerMoneyAmount, c.expected);
        EXPECT_EQ(g.moneyText(), std::to_string(c.expected));
        // StoreValue compares the kind too, so a float or text must have been replaced by an int.
        EXPECT_EQ(g.store.get("playerMoneyAmount"), eng::StoreValue(c.expected));
        const eng::LogLevel level = c.ledgerWhole ? eng::LogLevel::Warning : eng::LogLevel::Error;
        bool told = false;
        for (const eng::LogEntry& e : g.log.entries())
            told = told || (e.level == level &&
                            e.message.find(c.ledgerWhole ? "using the ledger" : "can't stand in for it") !=
                                std::string::npos);
        EXPECT_TRUE(told) << "the log says which one was trusted";
        if (c.ledgerWhole) {
            EXPECT_EQ(ledger::Sum(ledger::Read(g.store)), 40) << "nothing to correct";
            // Still three, so the recovery added no correcting entry.
            EXPECT_EQ(g.store.getInt(ledger::kCountKey), 3);
        }
        // From here on balance and ledger agree, wherever they started.
        EXPECT_EQ(ledger::Sum(ledger::Read(g.store)), c.expected);
    }
}

TEST(HostileBalance, ASoundBalanceIsKeptAndAFreshGameWritesNothing) {
    {
        // The inner block ends this scene before the next one is built on its own empty store.
        GameScene g;
        writeLedger(g.store);
        g.store.setInt("playerMoneyAmount", 40);
        g.load();
        g.runner.stepFrame();
        EXPECT_EQ(g.gm->playerMoneyAmount, 40);
        EXPECT_EQ(g.store.getInt(ledger::kCountKey), 3);
    }
    GameScene g;
    g.load();
    g.runner.stepFrame();
    EXPECT_EQ(g.gm->playerMoneyAmount, g.startMoney);
    EXPECT_FALSE(g.store.hasKey("playerMoneyAmount"));
}

} // namespace
} // namespace game
