/*
 * Fills in volume and body descriptions from a few arguments, so that a test can set up a
 * PhysicsWorld in a line or two and advance it in fixed steps.
 */
#pragma once
// Small builders for physics tests.

#include "engine/physics/world.h"

namespace eng::test {

// The size is the full edge length, unlike the half extents that the box queries take.
inline VolumeDesc boxDesc(Vec3 size, int layer = 0, bool trigger = false) {
    VolumeDesc d;
    d.shape = ShapeKind::Box;
    d.size = size;
    d.layer = layer;
    d.trigger = trigger;
    return d;
}

inline VolumeDesc sphereDesc(float radius, int layer = 0, bool trigger = false) {
    VolumeDesc d;
    d.shape = ShapeKind::Sphere;
    d.radius = radius;
    d.layer = layer;
    d.trigger = trigger;
    return d;
}

// The height includes both round ends: with height 2, a centre at y = 1 stands on y = 0.
inline VolumeDesc capsuleDesc(float radius, float height, int layer = 0, bool trigger = false) {
    VolumeDesc d;
    d.shape = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.layer = layer;
    d.trigger = trigger;
    return d;
}

inline ObjectPose at(Vec3 p, Quat r = Quat(1, 0, 0, 0), Vec3 s = Vec3(1)) {
    return {p, r, s};
}

// A ground slab whose top face is at y = 0.
inline VolumeId addGround(PhysicsWorld& w, float extent = 50, int layer = 0) {
    // The extent is half a side, so the default 50 gives a slab 100 wide.
    return w.addVolume(boxDesc({2 * extent, 2, 2 * extent}, layer), at({0, -1, 0}));
}

inline BodyId addBoxBody(PhysicsWorld& w, Vec3 position, Vec3 size, float mass = 1,
                         Quat rotation = Quat(1, 0, 0, 0), VolumeId* volumeOut = nullptr) {
    BodyDesc bd;
    bd.mass = mass;
    bd.position = position;
    bd.rotation = rotation;
    BodyId b = w.addBody(bd);
    // Body and box get the same pose before they are joined, so the box sits centred on the body.
    VolumeId v = w.addVolume(boxDesc(size), at(position, rotation));
    w.attachVolume(v, b);
    if (volumeOut) *volumeOut = v;
    return b;
}

inline void run(PhysicsWorld& w, int steps, float dt = 0.02f) {
    for (int i = 0; i < steps; ++i)
        w.step(dt);
}

} // namespace eng::test
