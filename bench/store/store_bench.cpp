// Single-key saves per second on the SQLite store, one committed write each, on a file in
// a temp folder; the game saves money on every pickup.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/temp_dir.h"

namespace {

using eng::test::TempDir;

// Measures single-key writes, grouped writes and reads on the SQLite store, with hand-written
// SQLite and the MemoryStore for comparison. Each SQLite benchmark run opens a database in a
// TempDir of its own and does one operation per iteration. The two pickup benchmarks write the
// same four entries, so they can be set side by side. Where a benchmark takes an argument, syncOf
// turns it into the store's mode and setLabel into the printed label, so both must read it the
// same way: 0 for NORMAL, 1 for FULL.
eng::StoreSync syncOf(const benchmark::State& state) {
    return state.range(0) ? eng::StoreSync::Full : eng::StoreSync::Normal;
}

void setLabel(benchmark::State& state) {
    state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
}

void BM_SqliteSetInt(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db", syncOf(state));
    std::int32_t money = 0;
    for (auto _ : state) {
        // The amount grows by 5 each time, so a write never repeats the value already stored.
        if (!store->setInt("playerMoneyAmount", money += 5)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
    setLabel(state);
}
// Wall time is reported because time spent waiting for the disk does not count as CPU time.
BENCHMARK(BM_SqliteSetInt)->Arg(0)->Arg(1)->UseRealTime();

// Keys spread over a store the size of a late game (sites, unlocked objects).
void BM_SqliteSetIntManyKeys(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db", syncOf(state));
    for (int i = 0; i < 500; ++i)
        store->setInt("House " + std::to_string(i) + "unlocked", 1);
    int i = 0;
    for (auto _ : state) {
        // Every key starts at 1. The first round of 500 writes 0, the next writes 1, and so on, so
        // each write flips the stored value.
        store->setInt("House " + std::to_string(i % 500) + "unlocked", (i / 500) & 1);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    setLabel(state);
}
BENCHMARK(BM_SqliteSetIntManyKeys)->Arg(0)->Arg(1)->UseRealTime();

// The yardstick: SQLite by hand on the store's schema, in WAL mode with synchronous=NORMAL and
// every other setting its default, one prepared upsert per key.
class RawSqlite {
public:
    explicit RawSqlite(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                     "WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        // Prepared after the table is created, since SQLite looks up the table while preparing. A
        // key that already exists has its row updated instead of failing on the primary key.
        sqlite3_prepare_v2(db_,
                           "INSERT INTO entries(key, kind, value) VALUES (?1, 0, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &upsert_, nullptr);
    }
    ~RawSqlite() {
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    bool set(const std::string& key, int value) {
        // SQLITE_STATIC makes SQLite use the key's bytes without copying them, so key must stay
        // alive until the step is done.
        sqlite3_bind_text(upsert_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
        // A stepped statement must be reset before it can be bound again, so this runs whether or
        // not the write succeeded.
        sqlite3_reset(upsert_);
        return ok;
    }
    bool setAll(const std::vector<std::pair<std::string, int>>& entries) {
        // Without this, each set would commit on its own; inside the transaction the entries share
        // one commit.
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const auto& [key, value] : entries)
            ok = ok && set(key, value);
        // The commit stands before ok in the condition, so it is attempted even after a failed
        // set, and the result is still false then.
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// What a pickup commits: the balance, its ledger entry and reason, and the ledger's count.
std::vector<std::pair<std::string, int>> pickup(int i) {
    // For i = 1234 this gives a balance of 6170, the key moneyLedger234, a count of 1234 and 1
    // carried. The ledger keys repeat after 1000, so the table stops growing at 1003 rows.
    return {{"playerMoneyAmount", 5 * i},
            {"moneyLedger" + std::to_string(i % 1000), 5},
            {"moneyLedgerCount", i},
            {"moneyLedgerCarried", i / 1000}};
}

std::vector<eng::StoreEntry> asEntries(const std::vector<std::pair<std::string, int>>& in) {
    std::vector<eng::StoreEntry> out;
    for (const auto& [key, value] : in)
        out.emplace_back(key, eng::StoreValue(std::int32_t{value}));
    return out;
}

void BM_RawSqliteSetInt(benchmark::State& state) {
    TempDir dir;
    RawSqlite raw((dir / "raw.db").string());
    int money = 0;
    for (auto _ : state)
        if (!raw.set("playerMoneyAmount", money += 5)) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqliteSetInt)->UseRealTime();

void BM_RawSqlitePickup(benchmark::State& state) {
    TempDir dir;
    RawSqlite raw((dir / "raw.db").string());
    int i = 0;
    for (auto _ : state)
        if (!raw.setAll(pickup(++i))) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqlitePickup)->UseRealTime();

void BM_SqlitePickup(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db");
    int i = 0;
    // Building the entries and converting them to StoreEntry is timed too; the raw version has no
    // such conversion.
    for (auto _ : state)
        if (!store->setAll(asEntries(pickup(++i)))) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqlitePickup)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db");
    // Stored beforehand so that the timed reads find the key instead of falling back to the
    // default of 0.
    store->setInt("playerMoneyAmount", 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getInt("playerMoneyAmount", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInt);

void BM_MemorySetInt(benchmark::State& state) {
    eng::MemoryStore store;
    std::int32_t money = 0;
    for (auto _ : state)
        store.setInt("playerMoneyAmount", money += 5);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetInt);

} // namespace

BENCHMARK_MAIN();
