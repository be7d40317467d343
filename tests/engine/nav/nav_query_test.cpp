#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/nav/nav_query.h"
#include "engine/nav/road_mesh.h"
#include "tests/engine/nav/nav_fixtures.h"

using namespace eng;
using navtest::build;
using navtest::rect;

namespace {

void expectXZ(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Whether the straight leg a-b stays on the mesh, tested at many points along it.
bool legOnMesh(const NavMesh& m, Vec3 a, Vec3 b) {
    for (int i = 0; i <= 64; ++i) {
        Vec3 p = a + (b - a) * (static_cast<float>(i) / 64);
        if (m.locate(p) < 0) return false;
    }
    return true;
}

// An L-shaped corridor, 4 wide, split into pieces: along x from 0 to 20, then up z to 20.
NavMesh elbow() {
    return build(
        {rect(0, 0, 8, 4), rect(8, 0, 16, 4), rect(16, 0, 20, 4), rect(16, 4, 20, 12), rect(16, 12, 20, 20)});
}

} // namespace

TEST(NavPath, GoesRoundTheBlockHole) {
    NavMesh m = navtest::loopMesh();
    NavQuery q;
    NavPath path;
    // From the middle of the south road to the middle of the north road: the block is in the way.
    Vec3 from(10, 0, -4), to(10, 0, 24);
    ASSERT_EQ(q.findPath(m, from, to, path), NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 4u);
    expectXZ(path.corners.front(), from);
    expectXZ(path.corners.back(), to);
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_TRUE(legOnMesh(m, path.corners[i - 1], path.corners[i])) << "leg " << i;
    // Tight round the block's two corners on one side: 10 + 20 + 10 plus the diagonal bits near the
    // corners, never the long way round.
    float tight = 2 * std::hypot(10.0f, 4.0f) + 20;
    EXPECT_NEAR(path.length(), tight, 1e-3f);
    // Same query, same answer.
    NavPath again;
    q.findPath(m, from, to, again);
    EXPECT_EQ(again.corners, path.corners);
    EXPECT_EQ(again.polygons, path.polygons);
}

// Two blocks' roads side by side: the road between them is two strips wide. A short hop from one strip
// into the other is one straight leg, never the way round through the corner squares (whose portals
// lie nearer the end and so looked cheaper when every way in was costed to its own portal).
TEST(NavPath, HopAcrossTwoRoadStripsIsStraight) {
    NavMesh m = build(roadLoopGrid({0, 0}, 1, 2, {40, 40}, 8));
    NavQuery q;
    NavPath path;
    const Vec3 from(2.1f, 0, 49.9f), to(10.3f, 0, 46.3f);
    ASSERT_EQ(q.findPath(m, from, to, path), NavPathStatus::Complete);
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.length(), glm::distance(from, to), 1e-3f);
}

TEST(NavPath, StringPullingGivesTheShortestLegs) {
    NavMesh m = elbow();
    NavQuery q;
    NavPath path;
    // Straight along the first arm through three pieces: one leg.
    ASSERT_EQ(q.findPath(m, {1, 0, 2}, {18, 0, 2}, path), NavPathStatus::Complete);
    EXPECT_EQ(path.polygons.size(), 3u);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.length(), 17, 1e-4f);
    // Round the elbow: one turn, at the inside corner (16, 4).
    ASSERT_EQ(q.findPath(m, {1, 0, 2}, {18, 0, 19}, path), NavPathStatus::Complete);
    EXPECT_EQ(path.polygons.size(), 5u);
    ASSERT_EQ(path.corners.size(), 3u);
    expectXZ(path.corners[1], {16, 0, 4});
    EXPECT_NEAR(path.length(), std::hypot(15.0f, 2.0f) + std::hypot(2.0f, 15.0f), 1e-3f);
    // With a radius the turn keeps its distance from the inside corner along the portal.
    NavFilter wide;
    wide.radius = 1;
    ASSERT_EQ(q.findPath(m, {1, 0, 2}, {18, 0, 19}, path, wide), NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    for (std::size_t i = 1; i + 1 < path.corners.size(); ++i)
        EXPECT_GE(glm::distance(path.corners[i], Vec3(16, 0, 4)), 1 - 1e-3f) << "corner " << i;
}

TEST(NavPath, StartAndEndInOnePolygonIsOneLeg) {
    NavMesh m = elbow();
    NavQuery q;
    NavPath path;
    ASSERT_EQ(q.findPath(m, {1, 0, 1}, {7, 0, 3}, path), NavPathStatus::Complete);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_EQ(path.polygons, std::vector<int>{0});
    ASSERT_EQ(q.findPath(m, {1, 0, 1}, {1, 0, 1}, path), NavPathStatus::Complete);
    EXPECT_EQ(path.corners.size(), 1u);
    EXPECT_FLOAT_EQ(path.length(), 0);
}

TEST(NavPath, UnreachableEndGivesAPartialPathToTheNearestPoint) {
    // Two islands; and the same pair joined by a pavement the road mask forbids.
    NavMesh islands = build({rect(0, 0, 10, 10), rect(20, 0, 30, 10)});
    NavMesh bridged = build({rect(0, 0, 10, 10), rect(10, 4, 20, 6, 3), rect(20, 0, 30, 10)});
    NavQuery q;
    NavPath path;
    for (const NavMesh* m : {&islands, &bridged}) {
        NavFilter road;
        road.areaMask = navAreaBit(0);
        ASSERT_EQ(q.findPath(*m, {5, 0, 5}, {25, 0, 8}, path, road), NavPathStatus::Partial);
        expectXZ(path.corners.back(), {10, 0, 8});
    }
    ASSERT_EQ(q.findPath(bridged, {5, 0, 5}, {25, 0, 8}, path), NavPathStatus::Complete);
    expectXZ(path.corners.back(), {25, 0, 8});
}

TEST(NavPath, StartOffTheMeshIsInvalid) {
    NavMesh m = elbow();
    NavQuery q;
    NavPath path;
    path.corners = {{1, 2, 3}};
    EXPECT_EQ(q.findPath(m, {50, 0, 50}, {1, 0, 1}, path), NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_TRUE(path.polygons.empty());
    EXPECT_EQ(q.findPath(m, {1, 0, 1}, {50, 0, 50}, path), NavPathStatus::Invalid);
    NavFilter far;
    far.snapDistance = 100;
    EXPECT_EQ(q.findPath(m, {1, 0, 1}, {50, 0, 50}, path, far), NavPathStatus::Complete);
    expectXZ(path.corners.back(), {20, 0, 20});
}

TEST(NavPath, TownPathsStayOnTheRoadsAndMatchAFreshQuery) {
    // Random trips across a 4 x 4 town; one query object reused against fresh ones, with a radius.
    NavMesh m = build(roadLoopGrid({0, 0}, 4, 4, {40, 30}, 8));
    Random rng(7);
    NavQuery shared;
    NavFilter filter;
    filter.radius = 1;
    int complete = 0;
    for (int i = 0; i < 60; ++i) {
        Vec3 a(rng.range(-8.0f, 220.0f), 0, rng.range(-8.0f, 180.0f));
        Vec3 b(rng.range(-8.0f, 220.0f), 0, rng.range(-8.0f, 180.0f));
        auto sa = m.samplePosition(a, 50), sb = m.samplePosition(b, 50);
        ASSERT_TRUE(sa && sb);
        NavPath path, fresh;
        ASSERT_EQ(shared.findPath(m, sa->position, sb->position, path, filter), NavPathStatus::Complete);
        NavQuery().findPath(m, sa->position, sb->position, fresh, filter);
        EXPECT_EQ(path.corners, fresh.corners);
        for (std::size_t k = 1; k < path.corners.size(); ++k)
            ASSERT_TRUE(legOnMesh(m, path.corners[k - 1], path.corners[k])) << "trip " << i << " leg " << k;
        // Never shorter than the straight line, and never a silly detour on a grid of roads.
        float direct = glm::distance(sa->position, sb->position);
        EXPECT_GE(path.length(), direct - 1e-3f);
        EXPECT_LE(path.length(), 1.5f * direct + 60) << "trip " << i;
        ++complete;
    }
    EXPECT_EQ(complete, 60);
}
