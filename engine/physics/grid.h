#pragma once
// The broadphase: a hashed uniform grid over the ground plane (x, z). The town is flat,
// so heights are left to the exact tests. An item covering many cells is kept on a short
// list of large items instead, which every query also walks.

#include <cstdint>
#include <vector>

#include "engine/physics/shapes.h"

namespace eng {

class BroadphaseGrid {
public:
    explicit BroadphaseGrid(float cellSize = 4.0f, int maxCellsPerItem = 16);

    // Items are small integers (the world's slot indexes).
    void insert(std::uint32_t item, const Aabb& box);
    void update(std::uint32_t item, const Aabb& box);
    void remove(std::uint32_t item);
    bool contains(std::uint32_t item) const { return item < entries_.size() && entries_[item].present; }

    // Every item whose cells meet `box`, each once, in ascending order. Bounds are not
    // compared; the caller does that with its own boxes.
    void query(const Aabb& box, std::vector<std::uint32_t>& out);
    // The same items in no set order, for a caller whose answer does not hang on the order:
    // putting them in order was much of a query.
    void queryAny(const Aabb& box, std::vector<std::uint32_t>& out);

    float cellSize() const { return cellSize_; }

private:
    struct Range {
        std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Range&) const = default;
    };
    struct Entry {
        Range range;
        bool present = false;
        bool large = false;
    };
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t bucket = 0;
        bool used = false;
    };

    Range rangeOf(const Aabb& box) const;
    std::vector<std::uint32_t>* findBucket(std::int32_t x, std::int32_t z);
    std::vector<std::uint32_t>& bucketFor(std::int32_t x, std::int32_t z);
    void addToCells(std::uint32_t item, const Range& r);
    void removeFromCells(std::uint32_t item, const Range& r);
    void grow();
    // Merges the two ascending runs of `out` that meet at `second`.
    void mergeRuns(std::vector<std::uint32_t>& out, std::size_t second);

    float cellSize_;
    float inverseCell_;
    int maxCells_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> large_; // ascending
    std::vector<Slot> table_;
    std::uint32_t tableUsed_ = 0;
    std::vector<std::vector<std::uint32_t>> buckets_;
    std::vector<std::uint32_t> stamp_;
    std::vector<std::uint32_t> merged_; // a query's two runs merged, kept to allocate nothing
    std::uint32_t stampValue_ = 0;
};

} // namespace eng
