#pragma once
// The one slot pool behind every handle the engine hands out: scene handles, routines,
// tweens, physics volumes and bodies, audio clips and sources. A handle is a slot index
// plus the slot's generation. Freeing a slot bumps its generation, so every handle to the
// old occupant goes stale at once and never reaches the next one. Freed slots are taken
// again before the pool grows, newest first, so once a pool has reached its peak, taking
// and freeing slots allocates nothing and costs a handful of instructions.
//
// A free slot always holds a generation no handle was ever given, which keeps a lookup to
// one bounds check and one compare. Generations start at 1, so a default handle (0) is
// empty. A slot whose generation has run out is retired instead of reused: even after
// billions of reuses a stale handle cannot come back to life.

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace eng {

enum class SlotStorage : std::uint8_t {
    Packed, // one array, quickest to walk; a reference to a slot lasts until the pool grows
    Stable, // fixed-size chunks; a reference to a slot lasts as long as the pool
};

// `Id` is the caller's handle type: a struct with an unsigned `index` and `generation`,
// built as `Id{index, generation}`. The generation's type bounds how often one slot is
// reused before it retires.
template <class T, class Id, SlotStorage kStorage = SlotStorage::Packed> class SlotPool {
public:
    using Generation = std::remove_cv_t<decltype(Id::generation)>;
    static_assert(std::is_unsigned_v<Generation>, "a handle's generation is unsigned");

    // Takes the most recently freed slot, or a new one. Its value is whatever the last
    // occupant left there (T{} in a new slot), so buffers and callables keep their
    // capacity; the caller resets what it needs.
    Id acquire() {
        std::uint32_t index = free_;
        if (index != kEnd)
            free_ = entry(index).link;
        else
            index = grow();
        Entry& e = entry(index);
        e.link = kTaken;
        ++count_;
        return Id{index, e.generation};
    }

    // Frees the slot; every id to it goes stale. False (and nothing done) for an id that
    // is stale or empty already.
    bool release(Id id) {
        if (!contains(id)) return false;
        retireOrFree(id.index);
        --count_;
        return true;
    }

    // Frees every slot, keeping the memory; every id goes stale. The lowest index is
    // taken first afterwards.
    void clear() {
        free_ = kEnd;
        for (std::uint32_t i = size_; i-- > 0;) {
            Entry& e = entry(i);
            if (e.link == kTaken) {
                retireOrFree(i);
            } else if (e.link != kRetired) {
                e.link = free_;
                free_ = i;
            }
        }
        count_ = 0;
    }

    T* get(Id id) {
        if (id.index >= size_) return nullptr;
        Entry& e = entry(id.index);
        return e.generation == id.generation ? &e.value : nullptr;
    }
    const T* get(Id id) const {
        if (id.index >= size_) return nullptr;
        const Entry& e = entry(id.index);
        return e.generation == id.generation ? &e.value : nullptr;
    }
    bool contains(Id id) const { return get(id) != nullptr; }

    // By index, for callers that keep indices of taken slots in their own lists.
    T& operator[](std::uint32_t index) { return entry(index).value; }
    const T& operator[](std::uint32_t index) const { return entry(index).value; }
    bool taken(std::uint32_t index) const { return index < size_ && entry(index).link == kTaken; }
    // The id of a taken slot.
    Id idOf(std::uint32_t index) const { return Id{index, entry(index).generation}; }

    // Indices run below size(): taken, free and retired slots alike.
    std::uint32_t size() const { return size_; }
    std::uint32_t count() const { return count_; }

private:
    static constexpr Generation kLastGeneration = std::numeric_limits<Generation>::max();
    static constexpr std::uint32_t kTaken = 0xffffffffu;
    static constexpr std::uint32_t kRetired = 0xfffffffeu;
    static constexpr std::uint32_t kEnd = 0xfffffffdu; // also bounds the number of slots
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

    struct Entry {
        Generation generation = 1;
        std::uint32_t link = kTaken; // kTaken, kRetired, or the next free slot (kEnd ends the list)
        T value{};
    };

    Entry& entry(std::uint32_t index) {
        if constexpr (kStorage == SlotStorage::Stable)
            return slots_[index >> kChunkBits][index & (kChunkSize - 1)];
        else
            return slots_[index];
    }
    const Entry& entry(std::uint32_t index) const { return const_cast<SlotPool*>(this)->entry(index); }

    std::uint32_t grow() {
        if (size_ == kEnd) throw std::length_error("slot pool: out of slot indices");
        if constexpr (kStorage == SlotStorage::Stable) {
            if ((size_ & (kChunkSize - 1)) == 0) slots_.push_back(std::make_unique<Entry[]>(kChunkSize));
        } else {
            slots_.emplace_back();
        }
        return size_++;
    }

    // The new generation was never handed out; the last one is kept by retired slots only.
    void retireOrFree(std::uint32_t index) {
        Entry& e = entry(index);
        if (++e.generation == kLastGeneration) {
            e.link = kRetired;
            return;
        }
        e.link = free_;
        free_ = index;
    }

    using Storage = std::conditional_t<kStorage == SlotStorage::Stable, std::vector<std::unique_ptr<Entry[]>>,
                                       std::vector<Entry>>;
    Storage slots_;
    std::uint32_t size_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t free_ = kEnd;
};

} // namespace eng
