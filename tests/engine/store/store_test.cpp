// What every store backend must do; each test runs on the memory and the SQLite backend.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "temp_dir.h"

using namespace eng;
using namespace std::string_literals;

namespace {

// The name becomes the test's suffix. The persistent flag says whether a second open on the same
// folder finds the data of the first.
struct Backend {
    const char* name;
    // Opens the store kept in a folder; called again to reopen it.
    std::function<std::unique_ptr<KeyValueStore>(const std::filesystem::path&)> open;
    bool persistent;
};

class StoreContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        log::setStderrEnabled(false);
        store = GetParam().open(dir.path());
        // A fatal failure here skips the test body, so the tests can use store without checking it
        // for null.
        ASSERT_NE(store, nullptr);
    }
    void TearDown() override { log::setStderrEnabled(true); }

    // The store as the next run of the game sees it (the same object for the memory one).
    KeyValueStore& reopened() {
        // A persistent store is closed before it is opened again, so the values must come from the
        // file. This destroys the old object, and references to it from earlier calls become
        // invalid. Opening the memory backend again would give an empty store, so it is left as it
        // is.
        if (GetParam().persistent) {
            store.reset();
            store = GetParam().open(dir.path());
        }
        return *store;
    }

    // Members are destroyed in reverse order, so the store closes before the folder object goes
    // away. Keep dir declared first.
    test::TempDir dir;
    std::unique_ptr<KeyValueStore> store;
};

std::string hugeText() {
    std::string s(200'000, 'x');
    // Every seventh character becomes a letter that depends on its position: index 7 gives 'h',
    // index 14 gives 'o'. Text that was cut or shifted would therefore compare unequal, which a
    // run of 'x' alone might hide.
    for (std::size_t i = 0; i < s.size(); i += 7)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

} // namespace

TEST_P(StoreContract, EveryKindRoundTripsExactly) {
    const std::int32_t ints[] = {
        0, 1, -1, 5, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    // These are compared exactly, so a store that rounds, goes through short decimal text or
    // flushes the smallest denormal to zero would fail.
    const float floats[] = {0.1f,
                            3.5f,
                            -7.25e-3f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The s suffix keeps the characters after the embedded zero; a plain literal would be cut to
    // "zero".
    const std::string texts[] = {"", "Speed", "grüße ✓ 🚚", "two\nlines\ttab", "zero\0inside"s, hugeText()};

    for (std::size_t i = 0; i < std::size(ints); ++i)
        ASSERT_TRUE(store->setInt("i" + std::to_string(i), ints[i]));
    for (std::size_t i = 0; i < std::size(floats); ++i)
        store->setFloat("f" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        store->setString("s" + std::to_string(i), texts[i]);
    // Kept out of the table because equality can't check them: -0.0f equals 0.0f, and NaN differs
    // from itself. Hence signbit and isnan below.
    store->setFloat("negative zero", -0.0f);
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());

    KeyValueStore& s = reopened();
    // The default 42 is not among the stored numbers, so a lost key can't pass for a good read.
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(s.getInt("i" + std::to_string(i), 42), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        EXPECT_EQ(s.getFloat("f" + std::to_string(i), 42.0f), floats[i]) << i;
    }
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(s.getString("s" + std::to_string(i), "d"), texts[i]);
    EXPECT_TRUE(std::signbit(s.getFloat("negative zero", 1.0f)));
    EXPECT_TRUE(std::isnan(s.getFloat("nan", 1.0f)));
}

TEST_P(StoreContract, MissingKeysGiveTheDefaultAndHasKeyTellsWritten) {
    EXPECT_EQ(store->getInt("playerMoneyAmount", 120), 120);
    EXPECT_EQ(store->getFloat("truckMoveSpeed", 6.5f), 6.5f);
    EXPECT_EQ(store->getString("name", "fallback"), "fallback");
    EXPECT_FALSE(store->hasKey("playerMoneyAmount"));
    EXPECT_FALSE(store->get("playerMoneyAmount").has_value());

    // Zero is a real value: afterwards the read gives 0, not the default 120.
    store->setInt("playerMoneyAmount", 0);
    EXPECT_TRUE(store->hasKey("playerMoneyAmount"));
    EXPECT_FALSE(store->hasKey("playermoneyamount"));
    EXPECT_EQ(reopened().getInt("playerMoneyAmount", 120), 0);
}

// A key holds one kind; a read as another kind gets the default, never a conversion of
// what is stored, and says so in the log.
TEST_P(StoreContract, ReadingAnotherKindGivesTheDefaultWithAWarning) {
    store->setInt("int", 5);
    store->setFloat("float", 2.75f);
    store->setString("text", "12");
    // Created after the writes, so the five warnings counted below come from the five mismatched
    // reads alone.
    CaptureSink log;

    // The text "12" is not parsed into 12.
    EXPECT_EQ(store->getInt("text", -1), -1);
    EXPECT_EQ(store->getInt("float", -1), -1);
    EXPECT_EQ(store->getFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->getFloat("text", -1.0f), -1.0f);
    EXPECT_EQ(store->getString("int", "d"), "d");
    EXPECT_EQ(log.count(LogLevel::Warning), 5);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "store: key \"text\" holds text, read as integer; using the default"));

    log.clear();
    EXPECT_EQ(store->getInt("int", -1), 5);
    EXPECT_EQ(log.entries().size(), 0u);

    // Writing another kind replaces the kind too.
    store->setString("int", "now text");
    EXPECT_EQ(store->getString("int"), "now text");
    EXPECT_EQ(store->getInt("int", -1), -1);
    // Asked of the reopened store, so the new kind must have been saved along with the value.
    EXPECT_EQ(kindOf(*reopened().get("int")), StoreKind::String);
}

TEST_P(StoreContract, DeleteAllEmptiesTheStoreAndItStaysUsable) {
    store->setInt("Speed", 2);
    store->setFloat("truckMoveSpeed", 9.0f);
    store->setString("note", "x");
    // The two literals join into one key, "site AconstructionHaveItems", which is looked up below.
    store->setInt("site A"
                  "constructionHaveItems",
                  40);
    ASSERT_TRUE(store->deleteAll());

    KeyValueStore& s = reopened();
    for (const char* key : {"Speed", "truckMoveSpeed", "note", "site AconstructionHaveItems"}) {
        EXPECT_FALSE(s.hasKey(key)) << key;
    }
    EXPECT_EQ(s.getInt("Speed", -1), -1);
    s.setInt("Speed", 0);
    // With the persistent backend this call destroys the store that s refers to, so s must not be
    // used afterwards.
    EXPECT_EQ(reopened().getInt("Speed", -1), 0);
}

// Keys come from scene object names: any text is a key, stored and matched exactly.
TEST_P(StoreContract, OddKeysAreStoredVerbatim) {
    // The list mixes quotes, SQL text, wildcards, a parameter marker, outer spaces, letter case
    // and an embedded zero, which would go wrong if keys were pasted into SQL, trimmed, folded or
    // cut.
    const std::string keys[] = {
        "",
        "'",
        "\"",
        "''",
        "a b",
        " a",
        "a ",
        "'; DROP TABLE x; --",
        "'); DELETE FROM entries; --",
        "%",
        "_",
        "a%",
        "?1",
        "Key",
        "key",
        "a",
        "a\0b"s,
        "ключ",
        "\\n",
        "House (1)unlocked",
    };
    // Each key gets its own number, so two keys treated as one show up: "Key" holds 113 and "key"
    // 114, and if case were folded, the later write would make both read 114.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        ASSERT_TRUE(store->setInt(keys[i], static_cast<int>(i) + 100));

    KeyValueStore& s = reopened();
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(s.getInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
    }
    EXPECT_FALSE(s.hasKey("b"));
    // A prefix of the stored "a\0b" that ends in the zero byte must not match it.
    EXPECT_FALSE(s.hasKey("a\0"s));
    EXPECT_FALSE(s.hasKey("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StoreContract,
    ::testing::Values(Backend{"Memory",
                              [](const std::filesystem::path&) { return std::make_unique<MemoryStore>(); },
                              false},
                      Backend{"Sqlite",
                              [](const std::filesystem::path& dir) -> std::unique_ptr<KeyValueStore> {
                                  return SqliteStore::open(dir / "save.db");
                              },
                              true}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// Reads don't count, even of a missing key with a default. Two writes to one key count twice but
// leave a single entry.
TEST(MemoryStore, CountsWritesSoTestsCanTellNothingWasWritten) {
    MemoryStore store;
    store.getInt("a", 1);
    store.hasKey("a");
    EXPECT_EQ(store.writeCount(), 0);
    store.setInt("a", 1);
    store.setInt("a", 2);
    EXPECT_EQ(store.writeCount(), 2);
    EXPECT_EQ(store.size(), 1u);
}
