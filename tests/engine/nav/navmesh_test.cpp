#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/navmesh.h"
#include "engine/nav/road_mesh.h"
#include "tests/engine/nav/nav_fixtures.h"

using namespace eng;
using navtest::build;
using navtest::rect;

namespace {

int linkCountTo(const NavMesh& m, int from, int to) {
    int n = 0;
    for (const NavLink& l : m.links(from))
        n += l.neighbour == to;
    return n;
}

} // namespace

TEST(NavMeshBuild, JoinsRoadLoopPiecesRoundTheBlock) {
    NavMesh m = navtest::loopMesh();
    ASSERT_EQ(m.polygonCount(), 8);
    // Each piece meets the one before and after it round the loop, and nothing across the block.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.links(i).size(), 2u) << "piece " << i;
        EXPECT_EQ(linkCountTo(m, i, (i + 1) % 8), 1) << "piece " << i;
        EXPECT_EQ(linkCountTo(m, i, (i + 7) % 8), 1) << "piece " << i;
    }
    // Every portal of a single loop runs from the block's rim to the road's outer rim.
    for (int i = 0; i < 8; ++i)
        for (const NavLink& l : m.links(i)) {
            EXPECT_TRUE(l.leftOnBoundary);
            EXPECT_TRUE(l.rightOnBoundary);
            EXPECT_NEAR(glm::distance(l.left, l.right), 8.0f, 1e-4f);
        }
}

TEST(NavMeshBuild, JoinsEdgesThatOnlyPartlyMeetAndAcceptsEitherWinding) {
    // A long strip along z with two squares against its east side; the second square is wound clockwise
    // and its corners are off by less than the weld distance.
    NavPolygon cw = rect(10, 10, 20, 20);
    std::reverse(cw.points.begin(), cw.points.end());
    cw.points[0].x += 0.004f;
    NavMesh m = build({rect(0, 0, 10, 20), rect(10, 0, 20, 10), cw});
    ASSERT_EQ(linkCountTo(m, 0, 1), 1);
    ASSERT_EQ(linkCountTo(m, 0, 2), 1);
    EXPECT_EQ(linkCountTo(m, 1, 2), 1);
    for (const NavLink& l : m.links(0)) {
        EXPECT_NEAR(l.left.x, 10, 0.01f);
        EXPECT_NEAR(std::abs(l.left.z - l.right.z), 10, 0.01f);
    }
    // Where the three meet at (10, 10) the portal ends are inside the mesh, not on its rim.
    for (const NavLink& l : m.links(0)) {
        const Vec3 inner = std::abs(l.left.z - 10) < 0.01f ? l.left : l.right;
        bool innerOnRim = std::abs(l.left.z - 10) < 0.01f ? l.leftOnBoundary : l.rightOnBoundary;
        EXPECT_NEAR(inner.z, 10, 0.01f);
        EXPECT_FALSE(innerOnRim);
    }
}

// Two pieces laid on the same spot (an authoring slip) both join the piece beside them: a whole edge
// with two partners is not paired with either alone.
TEST(NavMeshBuild, JoinsBothOfTwoPiecesLaidOnTheSameSpot) {
    NavMesh m = build({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(10, 0, 20, 10)});
    EXPECT_EQ(linkCountTo(m, 0, 2), 1);
    EXPECT_EQ(linkCountTo(m, 1, 2), 1);
    EXPECT_EQ(linkCountTo(m, 2, 0), 1);
    EXPECT_EQ(linkCountTo(m, 2, 1), 1);
    EXPECT_EQ(linkCountTo(m, 0, 1), 0);
}

TEST(NavMeshBuild, KeepsApartEdgesThatDoNotMeet) {
    // A gap wider than the weld distance, a step higher than the step height, and a corner-only touch.
    NavMesh m = build(
        {rect(0, 0, 10, 10), rect(10.5f, 0, 20, 9), rect(0, 10, 10, 20, 0, 1.0f), rect(10, 10, 20, 20)});
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m.links(i).empty()) << "polygon " << i;
    // A small step is crossed.
    NavMesh steps = build({rect(0, 0, 10, 10), rect(10, 0, 20, 10, 0, 0.2f)});
    EXPECT_EQ(linkCountTo(steps, 0, 1), 1);
}

TEST(NavMeshBuild, RejectsBadPolygonsNamingThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NavPolygon bad;
        const char* message;
    } cases[] = {
        {"two corners", {{{0, 0, 0}, {1, 0, 0}}, 0}, "navigation polygon 1: needs at least 3 corners, has 2"},
        {"area out of range", rect(0, 0, 1, 1, 32), "navigation polygon 1: area 32 is outside 0..31"},
        {"negative area", rect(0, 0, 1, 1, -1), "navigation polygon 1: area -1 is outside 0..31"},
        {"not a number",
         {{{0, 0, 0}, {1, nan, 0}, {1, 0, 1}}, 0},
         "navigation polygon 1: corner 1 is not a usable number"},
        {"on a line",
         {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}, 0},
         "navigation polygon 1: has no area (its corners lie on a line)"},
        {"welded away",
         {{{0, 0, 0}, {0.001f, 0, 0}, {0, 0, 0.001f}}, 0},
         "navigation polygon 1: has fewer than 3 distinct corners"},
        {"dented",
         {{{0, 0, 0}, {4, 0, 0}, {2, 0, 1}, {4, 0, 4}, {0, 0, 4}}, 0},
         "navigation polygon 1: is not convex at corner 2"},
        {"star",
         {{{0, 0, 10}, {6, 0, -8}, {-9.5f, 0, 3}, {9.5f, 0, 3}, {-6, 0, -8}}, 0},
         "navigation polygon 1: crosses itself"},
    };
    for (const Case& c : cases) {
        NavMeshBuild b = NavMesh::build(std::vector<NavPolygon>{rect(10, 10, 20, 20), c.bad});
        EXPECT_FALSE(b.ok()) << c.name;
        EXPECT_EQ(b.error, c.message) << c.name;
        EXPECT_TRUE(b.mesh.empty()) << c.name;
    }
    NavMeshBuild b = NavMesh::build(std::vector<NavPolygon>{rect(0, 0, 1, 1)}, NavBuildSettings{0, 0.3f});
    EXPECT_EQ(b.error, "navigation mesh: weld distance must be a positive number");
}

TEST(NavMeshSample, FindsTheNearestPointWithinTheDistance) {
    NavMesh m = navtest::loopMesh();
    struct Case {
        Vec3 query;
        float maxDistance;
        bool hit;
        Vec3 at;
    } cases[] = {
        {{4, 0, -4}, 1, true, {4, 0, -4}},        // on the road: itself
        {{4, 3, -4}, 5, true, {4, 0, -4}},        // above the road: straight down
        {{4, 3, -4}, 2.9f, false, {}},            // ... but not from further up than allowed
        {{10, 0, 5}, 5.5f, true, {10, 0, -0.0f}}, // inside the block: out to the nearest road edge
        {{10, 0, 5}, 4.9f, false, {}},            // the block's middle is 10 from any road
        {{-20, 0, 10}, 12.0f, true, {-8, 0, 10}}, // outside the town, towards the loop's outer rim
        {{-20, 0, 10}, 11.9f, false, {}},
        {{-20, 0, 10}, std::numeric_limits<float>::infinity(), true, {-8, 0, 10}},
    };
    for (const Case& c : cases) {
        auto hit = m.samplePosition(c.query, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.hit) << c.query.x << "," << c.query.y << "," << c.query.z;
        if (!c.hit) continue;
        EXPECT_NEAR(hit->position.x, c.at.x, 1e-4f);
        EXPECT_NEAR(hit->position.y, c.at.y, 1e-4f);
        EXPECT_NEAR(hit->position.z, c.at.z, 1e-4f);
        EXPECT_NEAR(hit->distance, glm::distance(c.query, c.at), 1e-4f);
        EXPECT_TRUE(m.containsXZ(hit->polygon, hit->position));
    }
    EXPECT_FALSE(m.samplePosition({4, 0, -4}, -1));
    EXPECT_FALSE(m.samplePosition({std::nanf(""), 0, 0}, 100));
    EXPECT_FALSE(NavMesh().samplePosition({0, 0, 0}, 100));
}

TEST(NavMeshSample, MeasuresToTheSurfaceNotItsBounds) {
    // A diagonal road piece: the query lies inside its bounding box but 5.66 from its long edge.
    NavMesh m = build({NavPolygon{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, 0}});
    EXPECT_FALSE(m.samplePosition({9, 0, 9}, 5.5f));
    auto hit = m.samplePosition({9, 0, 9}, 5.7f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 5, 1e-4f);
    EXPECT_NEAR(hit->position.z, 5, 1e-4f);
}

TEST(NavMeshSample, KeepsToTheAreaMask) {
    // Road (area 0) on the left, a pavement (area 2) in the middle, more road on the right.
    NavMesh m = build({rect(0, 0, 10, 10, 0), rect(10, 0, 14, 10, 2), rect(14, 0, 24, 10, 0)});
    auto any = m.samplePosition({12, 0, 5}, 3);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->polygon, 1);
    auto road = m.samplePosition({12.5f, 0, 5}, 3, navAreaBit(0));
    ASSERT_TRUE(road);
    EXPECT_EQ(road->polygon, 2);
    EXPECT_NEAR(road->position.x, 14, 1e-4f);
    // Both road edges are 2 away from the middle: the lower polygon wins, every time.
    auto tie = m.samplePosition({12, 0, 5}, 3, navAreaBit(0));
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->polygon, 0);
    EXPECT_FALSE(m.samplePosition({12, 0, 5}, 1.5f, navAreaBit(0)));
    EXPECT_FALSE(m.samplePosition({5, 0, 5}, 100, navAreaBit(5)));
    EXPECT_FALSE(m.samplePosition({5, 0, 5}, 100, 0));
}

TEST(NavMeshSample, PicksTheLevelNearestInHeight) {
    // A bridge deck 6 m above a road, both covering the same ground.
    NavMesh m = build({rect(0, 0, 10, 10, 0, 0), rect(0, 0, 10, 10, 0, 6)});
    EXPECT_EQ(m.samplePosition({5, 1, 5}, 10)->polygon, 0);
    EXPECT_EQ(m.samplePosition({5, 5, 5}, 10)->polygon, 1);
    EXPECT_EQ(m.locate({5, 5.5f, 5}), 1);
    EXPECT_EQ(m.locate({5, 0.5f, 5}, 1), 0);
    EXPECT_EQ(m.locate({15, 0, 5}), -1);
}

TEST(NavMeshSample, FollowsSlopedPolygons) {
    // A ramp rising 2 m over 10 m, joined to a flat top.
    NavMesh m =
        build({NavPolygon{{{0, 0, 0}, {10, 2, 0}, {10, 2, 4}, {0, 0, 4}}, 0}, rect(10, 0, 20, 4, 0, 2)});
    EXPECT_EQ(linkCountTo(m, 0, 1), 1);
    auto hit = m.samplePosition({5, 3, 2}, 5);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.y, 1, 1e-4f);
    EXPECT_NEAR(m.heightAt(0, {2.5f, 0, 1}), 0.5f, 1e-4f);
}

TEST(RoadLoopGrid, JoinsNeighbouringLoops) {
    auto polys = roadLoopGrid({0, 0}, 3, 2, {30, 20}, 8);
    ASSERT_EQ(polys.size(), 48u);
    NavMesh m = build(polys);
    // Loop 0's east side (piece 3) lies against loop 1's west side (piece 8 + 7).
    EXPECT_EQ(linkCountTo(m, 3, 15), 1);
    // Ends of that portal where the two loops' corners meet are inside the mesh.
    for (const NavLink& l : m.links(3))
        if (l.neighbour == 15) {
            EXPECT_FALSE(l.leftOnBoundary || l.rightOnBoundary);
        }
    EXPECT_TRUE(roadLoop({0, 0}, {10, 10}, 0).empty());
    EXPECT_TRUE(roadLoop({0, 0}, {0, 10}, 8).empty());
}
