#pragma once
// Inside the physics world. Private to the physics module.

#include <array>
#include <vector>

#include "engine/core/slot_pool.h"
#include "engine/physics/grid.h"
#include "engine/physics/world.h"

namespace eng {

struct VolumeSlot {
    VolumeDesc desc;
    ObjectPose pose;
    std::int32_t body = -1;
    Vec3 relPosition{0}; // pose of the volume's object in the body's object frame
    Quat relRotation{1, 0, 0, 0};
    WorldShape shape;
    Aabb aabb;
    bool dirty = false;                  // its trigger pairs need another look this step
    std::vector<std::uint32_t> partners; // trigger partners, ascending slots
};

struct BodySlot {
    float mass = 1, invMass = 1;
    bool kinematic = false;
    bool useGravity = true;
    float linearDamping = 0, angularDamping = 0.05f;
    Vec3 comLocal{0};
    Mat3 invInertiaLocal{1.0f};
    Mat3 invInertiaWorld{1.0f};
    Vec3 x{0}; // centre of mass, world
    Quat q{1, 0, 0, 0};
    Vec3 v{0}, w{0};
    Vec3 pv{0}, pw{0}; // position-correction velocities, for one step only
    bool sleeping = false;
    float sleepTimer = 0;
    std::vector<std::uint32_t> volumes;
    std::uint64_t user = 0;

    Vec3 origin() const { return x - q * comLocal; }
    bool dynamic() const { return !kinematic; }
    bool simulated() const { return !kinematic && !sleeping; }
};

struct SolverPoint {
    Vec3 rA{0}, rB{0};
    Vec3 localA{0}; // on body a, for matching against last step's points
    float separation = 0;
    float normalMass = 0, tangentMass1 = 0, tangentMass2 = 0;
    float bounce = 0;
    float pn = 0, pt1 = 0, pt2 = 0, pp = 0;
    Vec3 otherVelocity{0}; // surface velocity of a kinematic partner at the point
};

struct Constraint {
    std::int32_t a = -1, b = -1; // body slots; b is -1 for anything not simulated
    std::uint32_t va = 0, vb = 0;
    Vec3 normal{0}, t1{0}, t2{0};
    float friction = 0, restitution = 0;
    int count = 0;
    SolverPoint points[4];
};

struct CachedManifold {
    std::uint64_t key = 0;
    int count = 0;
    Vec3 localA[4];
    float pn[4], pt1[4], pt2[4];
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsSettings s) : settings(s), grid(s.cellSize) { matrix.fill(0xffffffffu); }

    PhysicsSettings settings;
    std::array<std::uint32_t, 32> matrix{};
    SlotPool<VolumeSlot, VolumeId> volumes;
    SlotPool<BodySlot, BodyId> bodies;
    mutable BroadphaseGrid grid;
    int pairCount = 0, lastContacts = 0;
    int asleep = 0; // bodies sleeping now: with none, nothing can be woken and the wake searches are skipped
    std::vector<std::uint32_t> sleepers; // their slots, in the order they fell asleep
    float lastDt = 0.02f;                // turns a kinematic body's moves into velocities

    std::vector<std::uint32_t> dirtyList;
    std::vector<TriggerEvent> pending;
    std::size_t pendingRead = 0;

    std::vector<Constraint> constraints;
    std::vector<CachedManifold> cache, nextCache;
    mutable std::vector<std::uint32_t> scratch; // queries, the mover, trigger and contact search
    std::vector<std::uint32_t> wakeScratch;
    std::vector<std::uint32_t> current;
    std::vector<TriggerEvent> stepExits, stepEnters;

    // Volumes
    VolumeSlot* find(VolumeId id);
    const VolumeSlot* find(VolumeId id) const;
    VolumeId idOf(std::uint32_t slot) const { return volumes.idOf(slot); }
    void refreshShape(std::uint32_t slot);
    void markDirty(std::uint32_t slot);
    bool layersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
    bool triggerPairAllowed(const VolumeSlot& a, const VolumeSlot& b) const;
    bool contactAllowed(const VolumeSlot& a, const VolumeSlot& b) const;
    void endPair(std::uint32_t a, std::uint32_t b, std::vector<TriggerEvent>* sink);
    void dropAllPairs(std::uint32_t slot);
    void wakeTouching(const Aabb& box);
    static constexpr std::size_t kLookOverSleepers = 64;
    void updateTriggers();

    // Bodies
    BodySlot* find(BodyId id);
    const BodySlot* find(BodyId id) const;
    void placeAttached(std::uint32_t body);
    void updateMass(std::uint32_t body);
    void wake(std::uint32_t body);
    void stepBodies(float dt);
};

} // namespace eng
