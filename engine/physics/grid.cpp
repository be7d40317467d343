#include "engine/physics/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Both halves go through unsigned first; a negative z would otherwise sign-extend over the x half.
// Cell (-1, 2) becomes 0xFFFFFFFF00000002.
std::uint64_t cellKey(std::int32_t x, std::int32_t z) {
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
}

// The table index takes only the low bits, while x sits in the high half, so the shifts fold the
// high bits down. Without that, cells differing only in x would all start probing at the same
// slot.
std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
}

std::int32_t toCell(float v, float inverse) {
    const float t = v * inverse;
    // Far-away or broken coordinates land in the outermost cells instead of overflowing.
    // Floats this far out are whole numbers, so testing before rounding down is the same.
    if (!(t > -1e9f)) return -1000000000;
    if (t > 1e9f) return 1000000000;
    // Rounded down by hand: without SSE4.1 std::floor is a long sequence, and every query
    // and every move of a volume rounds four coordinates.
    const auto c = static_cast<std::int32_t>(t);
    return static_cast<float>(c) > t ? c - 1 : c;
}

} // namespace

// The table size must stay a power of two because size - 1 serves as the index mask; grow()
// doubles it.
BroadphaseGrid::BroadphaseGrid(float cellSize, int maxCellsPerItem)
    : cellSize_(cellSize), inverseCell_(1.0f / cellSize), maxCells_(maxCellsPerItem), table_(256) {}

BroadphaseGrid::Range BroadphaseGrid::rangeOf(const Aabb& box) const {
    return {toCell(box.min.x, inverseCell_), toCell(box.min.z, inverseCell_), toCell(box.max.x, inverseCell_),
            toCell(box.max.z, inverseCell_)};
}

std::vector<std::uint32_t>* BroadphaseGrid::findBucket(std::int32_t x, std::int32_t z) {
    std::uint64_t key = cellKey(x, z);
    std::size_t mask = table_.size() - 1;
    // Ends at the first unused slot, which always exists because bucketFor() keeps the table at
    // most half full.
    for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = table_[i];
        if (!s.used) return nullptr;
        if (s.key == key) return &buckets_[s.bucket];
    }
}

std::vector<std::uint32_t>& BroadphaseGrid::bucketFor(std::int32_t x, std::int32_t z) {
    // Must come before the mask is taken, since growing changes it. With 256 slots, 128 can be in
    // use; the next call doubles the table.
    if ((tableUsed_ + 1) * 2 > table_.size()) grow();
    std::uint64_t key = cellKey(x, z);
    std::size_t mask = table_.size() - 1;
    for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        Slot& s = table_[i];
        if (!s.used) {
            s = {key, static_cast<std::uint32_t>(buckets_.size()), true};
            ++tableUsed_;
            buckets_.emplace_back();
            // The reference lasts only until another bucket is added, which may move the list.
            return buckets_.back();
        }
        if (s.key == key) return buckets_[s.bucket];
    }
}

void BroadphaseGrid::grow() {
    std::vector<Slot> old = std::move(table_);
    table_.assign(old.size() * 2, Slot{});
    std::size_t mask = table_.size() - 1;
    for (const Slot& s : old) {
        if (!s.used) continue;
        std::size_t i = mix(s.key) & mask;
        while (table_[i].used)
            i = (i + 1) & mask;
        table_[i] = s;
    }
}

// Buckets are kept in ascending order, so a query that meets one or two cells (most do) has
// its answer in order without sorting it: a pile of 300 money items in one cell was sorted
// anew by every volume that looked there.
void BroadphaseGrid::addToCells(std::uint32_t item, const Range& r) {
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
        for (std::int32_t z = r.z0; z <= r.z1; ++z) {
            std::vector<std::uint32_t>& b = bucketFor(x, z);
            b.insert(std::lower_bound(b.begin(), b.end(), item), item);
        }
}

void BroadphaseGrid::removeFromCells(std::uint32_t item, const Range& r) {
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
        for (std::int32_t z = r.z0; z <= r.z1; ++z) {
            std::vector<std::uint32_t>* b = findBucket(x, z);
            if (!b) continue;
            auto it = std::lower_bound(b->begin(), b->end(), item);
            if (it != b->end() && *it == item) b->erase(it);
        }
}

void BroadphaseGrid::insert(std::uint32_t item, const Aabb& box) {
    if (item >= entries_.size()) {
        entries_.resize(item + 1);
        stamp_.resize(item + 1, 0);
    }
    Entry& e = entries_[item];
    if (e.present) remove(item);
    Range r = rangeOf(box);
    std::int64_t cells = (std::int64_t(r.x1) - r.x0 + 1) * (std::int64_t(r.z1) - r.z0 + 1);
    e.present = true;
    e.range = r;
    e.large = cells > maxCells_;
    if (e.large) {
        large_.insert(std::lower_bound(large_.begin(), large_.end(), item), item);
    } else {
        addToCells(item, r);
    }
}

void BroadphaseGrid::update(std::uint32_t item, const Aabb& box) {
    if (!contains(item)) {
        insert(item, box);
        return;
    }
    Entry& e = entries_[item];
    Range r = rangeOf(box);
    // Movement within the same cells needs no work, as the boxes themselves are not stored.
    if (r == e.range) return;
    std::int64_t cells = (std::int64_t(r.x1) - r.x0 + 1) * (std::int64_t(r.z1) - r.z0 + 1);
    if (e.large || cells > maxCells_) {
        remove(item);
        insert(item, box);
        return;
    }
    removeFromCells(item, e.range);
    addToCells(item, r);
    e.range = r;
}

void BroadphaseGrid::remove(std::uint32_t item) {
    if (!contains(item)) return;
    Entry& e = entries_[item];
    if (e.large) {
        large_.erase(std::lower_bound(large_.begin(), large_.end(), item));
    } else {
        removeFromCells(item, e.range);
    }
    e.present = false;
}

void BroadphaseGrid::mergeRuns(std::vector<std::uint32_t>& out, std::size_t second) {
    merged_.resize(out.size());
    std::merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(second),
               out.begin() + static_cast<std::ptrdiff_t>(second), out.end(), merged_.begin());
    out.swap(merged_);
}

void BroadphaseGrid::queryAny(const Aabb& box, std::vector<std::uint32_t>& out) {
    out.clear();
    const Range r = rangeOf(box);
    const std::int64_t cells = (std::int64_t(r.x1) - r.x0 + 1) * (std::int64_t(r.z1) - r.z0 + 1);
    if (r.x0 == r.x1 && r.z0 == r.z1) {
        if (const std::vector<std::uint32_t>* b = findBucket(r.x0, r.z0)) out.assign(b->begin(), b->end());
    } else if (cells > std::int64_t(tableUsed_) * 2 + 64) {
        query(box, out);
        return;
    } else {
        if (++stampValue_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            stampValue_ = 1;
        }
        for (std::int32_t x = r.x0; x <= r.x1; ++x)
            for (std::int32_t z = r.z0; z <= r.z1; ++z)
                if (const std::vector<std::uint32_t>* b = findBucket(x, z))
                    for (std::uint32_t item : *b)
                        if (stamp_[item] != stampValue_) {
                            stamp_[item] = stampValue_;
                            out.push_back(item);
                        }
    }
    out.insert(out.end(), large_.begin(), large_.end()); // in no bucket
}

void BroadphaseGrid::query(const Aabb& box, std::vector<std::uint32_t>& out) {
    out.clear();
    if (++stampValue_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampValue_ = 1;
    }
    Range r = rangeOf(box);
    if (r.x0 == r.x1 && r.z0 == r.z1) {
        // One cell: its bucket is the answer as it stands, in order and each item once, and a
        // large item is never in a bucket.
        if (const std::vector<std::uint32_t>* b = findBucket(r.x0, r.z0)) out.assign(b->begin(), b->end());
        if (large_.empty()) return;
        const std::size_t before = out.size();
        out.insert(out.end(), large_.begin(), large_.end());
        if (before != 0) mergeRuns(out, before);
        return;
    }
    std::int64_t cells = (std::int64_t(r.x1) - r.x0 + 1) * (std::int64_t(r.z1) - r.z0 + 1);
    if (cells > std::int64_t(tableUsed_) * 2 + 64) {
        // A query larger than the populated grid: walk the buckets instead of the cells.
        for (const Slot& s : table_) {
            if (!s.used) continue;
            std::int32_t x = std::int32_t(std::uint32_t(s.key >> 32));
            std::int32_t z = std::int32_t(std::uint32_t(s.key));
            if (x < r.x0 || x > r.x1 || z < r.z0 || z > r.z1) continue;
            for (std::uint32_t item : buckets_[s.bucket])
                if (stamp_[item] != stampValue_) {
                    stamp_[item] = stampValue_;
                    out.push_back(item);
                }
        }
    } else {
        // Each bucket adds an ascending run; one run is in order already, two are merged, more
        // are sorted. The large items come last as one more run.
        std::size_t runs = 0, second = 0;
        for (std::int32_t x = r.x0; x <= r.x1; ++x)
            for (std::int32_t z = r.z0; z <= r.z1; ++z) {
                const std::vector<std::uint32_t>* b = findBucket(x, z);
                if (!b) continue;
                const std::size_t before = out.size();
                for (std::uint32_t item : *b)
                    if (stamp_[item] != stampValue_) {
                        stamp_[item] = stampValue_;
                        out.push_back(item);
                    }
                if (out.size() == before) continue;
                if (++runs == 2) second = before;
            }
        if (runs == 2)
            mergeRuns(out, second);
        else if (runs > 2)
            std::sort(out.begin(), out.end());
        // Large items are in no bucket, and their list is in order: a run as it stands.
        const std::size_t cellItems = out.size();
        out.insert(out.end(), large_.begin(), large_.end());
        if (cellItems != 0 && out.size() != cellItems) mergeRuns(out, cellItems);
        return;
    }
    for (std::uint32_t item : large_)
        if (stamp_[item] != stampValue_) {
            stamp_[item] = stampValue_;
            out.push_back(item);
        }
    std::sort(out.begin(), out.end());
}

} // namespace eng
