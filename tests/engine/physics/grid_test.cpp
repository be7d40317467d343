#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/grid.h"

namespace eng {
namespace {

// The grid against the plain answer worked out from each item's box: every item in a cell
// the query meets (and every large item), each once, ascending (or in any order, asked so). Items come, move
// and go between queries of one cell, a few cells and more cells than the grid has.
TEST(BroadphaseGrid, AnswersAsThePlainSearchDoes) {
    const float cell = 4;
    const int maxCells = 16;
    BroadphaseGrid grid(cell, maxCells);
    Random rng(11);
    std::map<std::uint32_t, Aabb> items;
    auto randomBox = [&](float reach) {
        Vec3 at(rng.range(-40.0f, 40.0f), 0, rng.range(-40.0f, 40.0f));
        Vec3 half(rng.range(0.1f, reach), 1, rng.range(0.1f, reach));
        return Aabb{at - half, at + half};
    };
    auto cells = [&](const Aabb& b) {
        return std::array<int, 4>{int(std::floor(b.min.x / cell)), int(std::floor(b.min.z / cell)),
                                  int(std::floor(b.max.x / cell)), int(std::floor(b.max.z / cell))};
    };
    auto expected = [&](const Aabb& q) {
        std::vector<std::uint32_t> out;
        const auto r = cells(q);
        for (const auto& [item, box] : items) {
            const auto c = cells(box);
            const bool large = (c[2] - c[0] + 1) * (c[3] - c[1] + 1) > maxCells;
            if (large || (c[0] <= r[2] && r[0] <= c[2] && c[1] <= r[3] && r[1] <= c[3])) out.push_back(item);
        }
        return out;
    };
    std::vector<std::uint32_t> got;
    for (int round = 0; round < 400; ++round) {
        const auto item = std::uint32_t(rng.range(0, 60));
        const int what = rng.range(0, 10);
        if (what == 0) {
            grid.remove(item);
            items.erase(item);
        } else {
            // Now and then a large one, kept on the grid's list of large items.
            const Aabb box = randomBox(what == 1 ? 14.0f : 3.0f);
            if (items.count(item))
                grid.update(item, box);
            else
                grid.insert(item, box);
            items[item] = box;
        }
        for (float reach : {0.5f, 1.5f, 6.0f, 200.0f}) {
            const Aabb q = randomBox(reach);
            grid.query(q, got);
            ASSERT_EQ(got, expected(q)) << "round " << round << ", a query of reach " << reach;
            grid.queryAny(q, got);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected(q)) << "in any order: round " << round << ", a query of reach " << reach;
        }
    }
}

} // namespace
} // namespace eng
