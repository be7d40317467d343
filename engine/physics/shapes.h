#pragma once
// Volume shapes placed in the world, their bounds, and the tests between them: plain
// overlap for triggers and queries, contact manifolds for rigid bodies and the mover.

#include <cstdint>

#include "engine/core/math.h"

namespace eng {

using Mat3 = glm::mat3;

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

struct Aabb {
    Vec3 min{0};
    Vec3 max{0};
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    Aabb expanded(float by) const { return {min - Vec3(by), max + Vec3(by)}; }
    Aabb merged(const Aabb& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
};

// A shape in world space. Boxes use `basis` (columns are the box axes) and `half`;
// spheres `radius`; capsules the segment centre ± axis × halfHeight, swept by `radius`.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Mat3 basis{1.0f};
    Vec3 half{0.5f};
    float radius = 0.5f;
    Vec3 axis{0, 1, 0};
    float halfHeight = 0;

    static WorldShape box(Vec3 center, Vec3 half, Quat rotation = Quat(1, 0, 0, 0));
    static WorldShape sphere(Vec3 center, float radius);
    // A capsule whose end-cap centres are a and b.
    static WorldShape capsule(Vec3 a, Vec3 b, float radius);

    Vec3 segmentA() const { return center - axis * halfHeight; }
    Vec3 segmentB() const { return center + axis * halfHeight; }
};

Aabb bounds(const WorldShape& s);

// True when the shapes touch or intersect.
bool overlaps(const WorldShape& a, const WorldShape& b);

struct ContactPoint {
    Vec3 position{0};     // midway between the two surfaces
    float separation = 0; // negative while the shapes interpenetrate
};

// Up to four points sharing one normal, which points from shape a towards shape b.
struct Manifold {
    Vec3 normal{0, 1, 0};
    int count = 0;
    ContactPoint points[4];
};

// Fills `m` and returns true when the shapes are closer than `margin`.
bool collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& m);

// Closest points between segments p0-p1 and q0-q1; returns the squared distance.
float closestSegmentSegment(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1, Vec3& onP, Vec3& onQ);
Vec3 closestPointOnSegment(Vec3 p, Vec3 a, Vec3 b);

} // namespace eng
