/*
 * Tests the shape geometry on its own, without a world: overlaps gives yes or no, collide adds
 * contact points and a normal, and bounds gives an axis-aligned box. A table of shape pairs holds
 * all three to the same answers in both orders of the pair. The later tests check contact details
 * by hand-worked numbers. Separation is negative when shapes sink into each other, and the normal
 * points from the first shape to the second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/shapes.h"

namespace eng {
namespace {

// The three helpers turn about y, z and x in that order, by an angle in degrees.
Quat yaw(float degrees) {
    return angleAxis(degrees, kUp);
}
Quat roll(float degrees) {
    return angleAxis(degrees, kForward);
}
Quat pitch(float degrees) {
    return angleAxis(degrees, kRight);
}

struct OverlapCase {
    std::string name;
    // Boxes are given by centre and half extents, capsules by the two ends of their inner segment,
    // so the round ends reach one radius further.
    WorldShape a, b;
    bool overlap;
};

TEST(Shapes, OverlapTable) {
    const WorldShape unitBox = WorldShape::box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    // The near misses come from short sums. A unit cube turned by 45 degrees reaches 0.707, so at
    // x = 1.2 it starts at 0.493, inside the face at 0.5. The cubes side by side are 0.8 * sqrt(2)
    // = 1.13 apart along their own axis, more than the 1 they need; at 0.7 it is 0.99. The crossed
    // edges meet at 2 * 0.707 = 1.414, between 1.35 and 1.5. The sphere off the corner is 0.4 *
    // sqrt(3) = 0.69 away, more than its radius of 0.6.
    const OverlapCase cases[] = {
        {"boxes apart", unitBox, WorldShape::box({1.01f, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        {"boxes touching faces", unitBox, WorldShape::box({1.0f, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {"rotated box reaches face", unitBox, WorldShape::box({1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, yaw(45)),
         true},
        // Bounds overlap, but the two turned boxes are apart along their own axes.
        {"turned boxes side by side", WorldShape::box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, yaw(45)),
         WorldShape::box({0.8f, 0, 0.8f}, {0.5f, 0.5f, 0.5f}, yaw(45)), false},
        {"turned boxes overlapping", WorldShape::box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, yaw(45)),
         WorldShape::box({0.7f, 0, 0.7f}, {0.5f, 0.5f, 0.5f}, yaw(45)), true},
        // Two crossed edges: only the axis across both edges separates them.
        {"crossed edges apart", WorldShape::box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, roll(45)),
         WorldShape::box({0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, pitch(45)), false},
        {"crossed edges touching", WorldShape::box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, roll(45)),
         WorldShape::box({0, 1.35f, 0}, {0.5f, 0.5f, 0.5f}, pitch(45)), true},
        {"sphere off box corner", unitBox, WorldShape::sphere({0.9f, 0.9f, 0.9f}, 0.6f), false},
        {"sphere on box face", unitBox, WorldShape::sphere({1.0f, 0, 0}, 0.55f), true},
        {"sphere inside box", unitBox, WorldShape::sphere({0.1f, 0, 0}, 0.1f), true},
        {"spheres apart", WorldShape::sphere({0, 0, 0}, 1), WorldShape::sphere({2.01f, 0, 0}, 1), false},
        {"spheres touching", WorldShape::sphere({0, 0, 0}, 1), WorldShape::sphere({2.0f, 0, 0}, 1), true},
        {"capsule across box edge", unitBox, WorldShape::capsule({-2, 0.8f, 0}, {2, 0.8f, 0}, 0.35f), true},
        {"capsule above box", unitBox, WorldShape::capsule({-2, 0.9f, 0}, {2, 0.9f, 0}, 0.35f), false},
        {"capsule through box", unitBox, WorldShape::capsule({0, -3, 0}, {0, 3, 0}, 0.1f), true},
        // The segment's closest approach lies between its ends, near the box corner.
        {"capsule diagonal past corner", unitBox, WorldShape::capsule({1.2f, 0, 0.9f}, {0, 1.2f, 0.9f}, 0.3f),
         false},
        {"capsule diagonal grazing corner", unitBox,
         WorldShape::capsule({1.2f, 0, 0.7f}, {0, 1.2f, 0.7f}, 0.3f), true},
        {"capsule and sphere", WorldShape::capsule({0, 0, 0}, {0, 4, 0}, 0.5f),
         WorldShape::sphere({1.4f, 2, 0}, 1), true},
        {"capsule end and sphere", WorldShape::capsule({0, 0, 0}, {0, 4, 0}, 0.5f),
         WorldShape::sphere({0, 5.6f, 0}, 1), false},
        {"crossed capsules", WorldShape::capsule({-2, 0, 0}, {2, 0, 0}, 0.3f),
         WorldShape::capsule({0, 0.5f, -2}, {0, 0.5f, 2}, 0.3f), true},
        {"parallel capsules apart", WorldShape::capsule({-2, 0, 0}, {2, 0, 0}, 0.3f),
         WorldShape::capsule({-2, 0.7f, 0}, {2, 0.7f, 0}, 0.3f), false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(overlaps(c.a, c.b), c.overlap) << c.name;
        // Each pair of shape kinds has to work whichever comes first.
        EXPECT_EQ(overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
        Manifold m;
        // With no margin, a manifold must exist exactly when the shapes overlap.
        EXPECT_EQ(collide(c.a, c.b, 0.0f, m), c.overlap) << c.name << " (manifold)";
        // Works one way: bounds may overlap while the shapes are apart, but overlapping shapes
        // must have overlapping bounds, or a first check by bounds would lose real contacts.
        EXPECT_TRUE(bounds(c.a).overlaps(bounds(c.b)) || !c.overlap) << c.name << " (bounds)";
    }
}

TEST(Shapes, BoxRestingOnBoxGivesFourPointsAndUpwardNormal) {
    WorldShape ground = WorldShape::box({0, -1, 0}, {10, 1, 10});
    // The underside lies at 0.49 - 0.5 = -0.01, so the crate sinks 0.01 into the ground. Turning
    // about y keeps that face flat, and its four corners touch.
    WorldShape crate = WorldShape::box({0, 0.49f, 0}, {0.5f, 0.5f, 0.5f}, yaw(30));
    Manifold m;
    ASSERT_TRUE(collide(ground, crate, 0.02f, m));
    EXPECT_EQ(m.count, 4);
    EXPECT_NEAR(m.normal.y, 1.0f, 1e-5f);
    for (int i = 0; i < m.count; ++i) {
        EXPECT_NEAR(m.points[i].separation, -0.01f, 1e-4f);
        // A contact point lies midway between the two surfaces, at y = 0 and y = -0.01.
        EXPECT_NEAR(m.points[i].position.y, -0.005f, 1e-4f);
    }
    // Swapped, the normal turns round and the points stay.
    Manifold s;
    ASSERT_TRUE(collide(crate, ground, 0.02f, s));
    EXPECT_NEAR(s.normal.y, -1.0f, 1e-5f);
    EXPECT_EQ(s.count, 4);
}

TEST(Shapes, MarginReportsNearbyShapesAsSeparated) {
    WorldShape a = WorldShape::sphere({0, 0, 0}, 1);
    // The box's underside is at 1.51 - 0.5 = 1.01 and the sphere's top at 1, a gap of 0.01: too
    // far for margin 0, within margin 0.02.
    WorldShape b = WorldShape::box({0, 1.51f, 0}, {1, 0.5f, 1});
    Manifold m;
    EXPECT_FALSE(collide(a, b, 0.0f, m));
    ASSERT_TRUE(collide(a, b, 0.02f, m));
    EXPECT_NEAR(m.points[0].separation, 0.01f, 1e-5f);
    EXPECT_NEAR(m.normal.y, 1.0f, 1e-5f);
}

TEST(Shapes, DeepSphereLeavesThroughNearestFace) {
    WorldShape box = WorldShape::box({0, 0, 0}, {2, 1, 2});
    Manifold m;
    // The centre is inside the box, 0.2 below the top and 1.5 or more from the sides, so the way
    // out is up. The depth is that 0.2 plus the radius 0.5.
    ASSERT_TRUE(collide(box, WorldShape::sphere({0.5f, 0.8f, 0}, 0.5f), 0, m));
    EXPECT_NEAR(m.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(m.points[0].separation, -0.7f, 1e-5f);
}

TEST(Shapes, CapsuleLyingOnBoxRestsOnBothEnds) {
    WorldShape ground = WorldShape::box({0, -1, 0}, {10, 1, 10});
    WorldShape cap = WorldShape::capsule({-1, 0.49f, 0}, {1, 0.49f, 0}, 0.5f);
    Manifold m;
    ASSERT_TRUE(collide(ground, cap, 0.02f, m));
    // One point in the middle would let the capsule tip; the points must reach both ends of the
    // segment at x = -1 and 1.
    EXPECT_GE(m.count, 2);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < m.count; ++i) {
        minX = std::min(minX, m.points[i].position.x);
        maxX = std::max(maxX, m.points[i].position.x);
    }
    EXPECT_NEAR(minX, -1, 1e-4f);
    EXPECT_NEAR(maxX, 1, 1e-4f);
}

TEST(Shapes, BoundsOfRotatedBoxCoverItsCorners) {
    // A quarter turn swaps the half extents of x and z, giving x = 1 ± 0.5 and z = 3 ± 1.
    WorldShape b = WorldShape::box({1, 2, 3}, {1, 0.5f, 0.5f}, yaw(90));
    Aabb a = bounds(b);
    EXPECT_NEAR(a.min.x, 0.5f, 1e-5f);
    EXPECT_NEAR(a.max.x, 1.5f, 1e-5f);
    EXPECT_NEAR(a.min.z, 2.0f, 1e-5f);
    EXPECT_NEAR(a.max.z, 4.0f, 1e-5f);
}

} // namespace
} // namespace eng
