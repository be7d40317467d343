/*
 * Exercises a pool that hands out slots by index and generation and takes them back for reuse.
 * Releasing or clearing makes the old ids stale, and a later occupant of the same index gets
 * another generation, so an old id can't reach it. The typed tests run once for packed and once
 * for stable storage, since both must keep the same rules. The last two cover a generation that
 * runs out and addresses that must hold while the pool grows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/slot_pool.h"

using namespace eng;

namespace {

struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// A generation that runs out after 254 reuses, to see what happens when it does.
struct TinyId {
    std::uint32_t index = 0;
    std::uint8_t generation = 0;
};

// ::testing::Types takes types only, so each enum value is wrapped in one.
template <SlotStorage S> struct Storage { static constexpr SlotStorage value = S; };

template <class StorageKind> class SlotPoolTest : public ::testing::Test {
public:
    using Pool = SlotPool<std::vector<int>, Id, StorageKind::value>;
};

using Storages = ::testing::Types<Storage<SlotStorage::Packed>, Storage<SlotStorage::Stable>>;
struct StorageName {
    template <class S> static std::string GetName(int) {
        return S::value == SlotStorage::Packed ? "Packed" : "Stable";
    }
};
TYPED_TEST_SUITE(SlotPoolTest, Storages, StorageName);

} // namespace

TYPED_TEST(SlotPoolTest, ReuseBumpsTheGenerationAndStaleIdsNeverReachTheNewOccupant) {
    typename TestFixture::Pool pool;
    Id a = pool.acquire();
    pool[a.index].assign(100, 7);
    Id b = pool.acquire();
    ASSERT_NE(a.index, b.index);

    EXPECT_TRUE(pool.release(a));
    EXPECT_EQ(pool.get(a), nullptr);
    Id c = pool.acquire();
    EXPECT_EQ(c.index, a.index); // no growth while a freed slot waits
    EXPECT_EQ(c.generation, a.generation + 1);
    // Three acquires but two slots: the third took the freed one.
    EXPECT_EQ(pool.size(), 2u);

    // The stale id can neither see nor free the new occupant.
    EXPECT_EQ(pool.get(a), nullptr);
    EXPECT_FALSE(pool.contains(a));
    EXPECT_FALSE(pool.release(a));
    ASSERT_NE(pool.get(c), nullptr);
    EXPECT_TRUE(pool.taken(c.index));
    // The last occupant's buffer is handed on with its capacity: reuse allocates nothing.
    EXPECT_GE(pool.get(c)->capacity(), 100u);
    EXPECT_EQ(pool.count(), 2u);
}

TYPED_TEST(SlotPoolTest, FreedSlotsComeBackNewestFirstAndEmptyIdsNameNothing) {
    typename TestFixture::Pool pool;
    Id ids[4];
    for (Id& id : ids)
        id = pool.acquire();
    // A default id has generation 0, which no occupant gets, so it names nothing even though its
    // index 0 is in use here.
    EXPECT_EQ(pool.get(Id{}), nullptr);
    EXPECT_FALSE(pool.release(Id{}));
    EXPECT_EQ(pool.get(Id{99, 1}), nullptr);

    pool.release(ids[1]);
    pool.release(ids[3]);
    EXPECT_FALSE(pool.taken(ids[1].index));
    EXPECT_EQ(pool.count(), 2u);
    // The freed slots come back last in, first out: 3, then 1. With none left waiting, the pool
    // grows to index 4.
    EXPECT_EQ(pool.acquire().index, ids[3].index);
    EXPECT_EQ(pool.acquire().index, ids[1].index);
    EXPECT_EQ(pool.acquire().index, 4u);
    EXPECT_EQ(pool.idOf(ids[0].index).generation, ids[0].generation);
}

TYPED_TEST(SlotPoolTest, ClearStalesEveryIdAndRefillsFromTheLowestIndex) {
    typename TestFixture::Pool pool;
    std::vector<Id> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(pool.acquire()); // past one chunk
    // Slot 5 is already free when the pool is cleared; it must still come back just once and in
    // its place, which the refill below checks by expecting index i on each acquire.
    pool.release(ids[5]);
    pool.clear();
    EXPECT_EQ(pool.count(), 0u);
    for (Id id : ids)
        ASSERT_EQ(pool.get(id), nullptr);
    for (std::uint32_t i = 0; i < 300; ++i) {
        Id id = pool.acquire();
        ASSERT_EQ(id.index, i);
        // Were a generation repeated here, the id from before the clear would name the new
        // occupant.
        ASSERT_NE(id.generation, ids[i].generation);
    }
    EXPECT_EQ(pool.size(), 300u);
}

TEST(SlotPool, ASlotWhoseGenerationRunsOutRetiresInsteadOfComingBack) {
    SlotPool<int, TinyId> pool;
    std::vector<TinyId> seen;
    TinyId id = pool.acquire();
    for (;;) {
        seen.push_back(id);
        pool.release(id);
        id = pool.acquire();
        // The lone slot 0 is reused until its generations are spent; the first other index shows
        // that the pool has given it up.
        if (id.index != 0) break;
    }
    // Generations 1..254 were handed out once each; the last one is never given.
    ASSERT_EQ(seen.size(), 254u);
    EXPECT_EQ(seen.back().generation, 254);
    EXPECT_EQ(id.index, 1u);
    for (TinyId old : seen)
        EXPECT_FALSE(pool.contains(old));
    // A retired slot counts as neither taken nor free, so only slot 1 is left in the count.
    EXPECT_FALSE(pool.taken(0));
    EXPECT_EQ(pool.count(), 1u);

    // Clearing leaves a retired slot retired.
    pool.clear();
    // Slot 0 would come first after a clear if it were still usable; the refill starts at 1
    // instead.
    EXPECT_EQ(pool.acquire().index, 1u);
    EXPECT_EQ(pool.acquire().index, 2u);
}

TEST(SlotPool, StableSlotsStayPutWhileThePoolGrows) {
    SlotPool<int, Id, SlotStorage::Stable> pool;
    Id first = pool.acquire();
    int* value = pool.get(first);
    *value = 42;
    for (int i = 0; i < 2000; ++i)
        pool.acquire();
    // The address taken before 2000 more acquires must still be the slot's own, so callers may
    // keep pointers into stable storage while the pool grows.
    EXPECT_EQ(pool.get(first), value);
    EXPECT_EQ(*value, 42);
}
