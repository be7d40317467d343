// Single-key saves per second on the SQLite store, one committed write each, on a file in
// a temp folder; the game saves money on every pickup.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/temp_dir.h"

namespace {

using eng::test::TempDir;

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
        if (!store->setInt("playerMoneyAmount", money += 5)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
    setLabel(state);
}
BENCHMARK(BM_SqliteSetInt)->Arg(0)->Arg(1)->UseRealTime();

// Keys spread over a store the size of a late game (sites, unlocked objects).
void BM_SqliteSetIntManyKeys(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db", syncOf(state));
    for (int i = 0; i < 500; ++i)
        store->setInt("House " + std::to_string(i) + "unlocked", 1);
    int i = 0;
    for (auto _ : state) {
        store->setInt("House " + std::to_string(i % 500) + "unlocked", (i / 500) & 1);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    setLabel(state);
}
BENCHMARK(BM_SqliteSetIntManyKeys)->Arg(0)->Arg(1)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    TempDir dir;
    auto store = eng::SqliteStore::open(dir / "save.db");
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
