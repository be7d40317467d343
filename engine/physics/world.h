#pragma once
// The physics world: volumes (box, sphere, capsule; solid or trigger) on 32 layers,
// rigid bodies, the fixed step, trigger pairs, overlap queries and the character mover.
// It knows nothing of scene objects: the owner pushes object poses in, pulls body poses
// out and hands the trigger events on. Everything runs in a fixed order, so the same
// inputs give bit-identical results.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/shapes.h"

namespace eng {

struct VolumeId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a volume
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VolumeId&) const = default;
};

struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

// The world pose of the object a volume sits on. Shape sizes follow the scale.
struct ObjectPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    bool operator==(const ObjectPose&) const = default;
};

struct VolumeDesc {
    ShapeKind shape = ShapeKind::Box;
    Vec3 center{0};      // in the object's own frame, scaled with it
    Vec3 size{1};        // box: full edge lengths
    float radius = 0.5f; // sphere and capsule
    float height = 2.0f; // capsule: end to end, caps included
    int direction = 1;   // capsule axis in the object's frame: 0 x, 1 y, 2 z
    bool trigger = false;
    bool enabled = true;
    int layer = 0;
    // Volumes sharing a non-zero group never meet: no trigger pair, no contact.
    std::uint32_t group = 0;
    float friction = 0.6f;
    float restitution = 0.0f;
    std::uint64_t user = 0; // handed back in trigger events
};

struct BodyDesc {
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    Vec3 position{0}; // of the body's object
    Quat rotation{1, 0, 0, 0};
    std::uint64_t user = 0;
};

enum class TriggerEventKind : std::uint8_t { Enter, Exit };

// A pair of volumes, at least one a trigger, that began or stopped overlapping. `a` has the
// lower slot index. The user values are those of the volumes when the event was made.
struct TriggerEvent {
    TriggerEventKind kind = TriggerEventKind::Enter;
    VolumeId a, b;
    std::uint64_t userA = 0, userB = 0;
};

// Whether an overlap query reports trigger volumes too. The game's probes were tuned with
// triggers counted, so that is the default; ground layers normally hold only solids anyway.
enum class QueryTriggers : std::uint8_t { Include, Ignore };

struct MoverSettings {
    // Surfaces at most this steep (degrees) are climbed: the mover is lifted out of them
    // instead of being pushed back, so it keeps its horizontal speed.
    float slopeLimit = 45.0f;
    // Volumes for which this returns true do not block the mover (e.g. its own hierarchy).
    std::function<bool(VolumeId, std::uint64_t user)> ignore;
};

struct MoveResult {
    Vec3 position{0}; // the object's new world position
    bool below = false, sides = false, above = false;
};

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    float cellSize = 4.0f;
    int velocityIterations = 8;
    int positionIterations = 3;
    float sleepLinearSpeed = 0.08f;
    float sleepAngularSpeed = 0.08f;
    float sleepTime = 0.5f;
    float contactMargin = 0.02f;
    float maxAngularSpeed = 50.0f;
};

struct PhysicsStats {
    int volumes = 0;
    int bodies = 0;
    int awakeBodies = 0;
    int triggerPairs = 0;
    int contacts = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const;
    void setGravity(Vec3 gravity);

    // The layer collision matrix; every pair collides until told otherwise.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // ---- volumes ----
    VolumeId addVolume(const VolumeDesc& desc, const ObjectPose& pose = {});
    // Reports an exit for every pair the volume was in. With `flushed`, these exits and any
    // other undelivered event naming the volume go there instead of the queue, for an owner
    // that must deliver them before the volume's user value goes stale.
    void removeVolume(VolumeId id, std::vector<TriggerEvent>* flushed = nullptr);
    bool valid(VolumeId id) const;
    VolumeDesc desc(VolumeId id) const;
    std::uint64_t user(VolumeId id) const; // 0 for a stale id
    // Applies a changed description (shape, flags, layer, group, material, user value).
    void setDesc(VolumeId id, const VolumeDesc& desc);
    void setEnabled(VolumeId id, bool enabled);
    // For a volume on a body this also moves it relative to the body.
    void setPose(VolumeId id, const ObjectPose& pose);
    ObjectPose pose(VolumeId id) const;
    WorldShape shape(VolumeId id) const;
    Aabb bounds(VolumeId id) const;
    BodyId bodyOf(VolumeId id) const;
    // The volumes this one currently overlaps as a trigger pair, ascending.
    std::vector<VolumeId> partners(VolumeId id) const;

    // ---- trigger events, in delivery order: exits before enters ----
    bool popTriggerEvent(TriggerEvent& out);
    std::vector<TriggerEvent> takeTriggerEvents();
    std::size_t pendingTriggerEvents() const;

    // ---- overlap queries against a layer mask; results ascending by slot ----
    bool checkShape(const WorldShape& shape, std::uint32_t mask,
                    QueryTriggers triggers = QueryTriggers::Include) const;
    void overlapShape(const WorldShape& shape, std::uint32_t mask, std::vector<VolumeId>& out,
                      QueryTriggers triggers = QueryTriggers::Include) const;
    bool checkBox(Vec3 center, Vec3 half, std::uint32_t mask, QueryTriggers t = QueryTriggers::Include) const;
    bool checkOrientedBox(Vec3 center, Vec3 half, Quat rotation, std::uint32_t mask,
                          QueryTriggers t = QueryTriggers::Include) const;
    bool checkSphere(Vec3 center, float radius, std::uint32_t mask,
                     QueryTriggers t = QueryTriggers::Include) const;
    std::vector<VolumeId> overlapBox(Vec3 center, Vec3 half, std::uint32_t mask,
                                     QueryTriggers t = QueryTriggers::Include) const;
    std::vector<VolumeId> overlapOrientedBox(Vec3 center, Vec3 half, Quat rotation, std::uint32_t mask,
                                             QueryTriggers t = QueryTriggers::Include) const;
    std::vector<VolumeId> overlapSphere(Vec3 center, float radius, std::uint32_t mask,
                                        QueryTriggers t = QueryTriggers::Include) const;

    // ---- character mover ----
    // Moves the volume's object by `displacement`, stopped by solid volumes (never by
    // triggers) and sliding along them. A disabled volume does not move.
    MoveResult moveCharacter(VolumeId mover, Vec3 displacement, const MoverSettings& settings = {});

    // ---- rigid bodies ----
    BodyId addBody(const BodyDesc& desc);
    // Its volumes stay where they are, as free volumes.
    void removeBody(BodyId id);
    bool valid(BodyId id) const;
    // The volume moves with the body from now on; solid ones give it its shape and inertia.
    void attachVolume(VolumeId volume, BodyId body);
    void detachVolume(VolumeId volume);

    void setMass(BodyId id, float mass);
    float mass(BodyId id) const;
    void setKinematic(BodyId id, bool kinematic);
    bool kinematic(BodyId id) const;
    void setUseGravity(BodyId id, bool use);
    void setDamping(BodyId id, float linear, float angular);
    // A dynamic body is placed there; a kinematic one moves there over the next step,
    // pushing what it meets.
    void setBodyPose(BodyId id, Vec3 position, Quat rotation);
    Vec3 bodyPosition(BodyId id) const;
    Quat bodyRotation(BodyId id) const;
    Vec3 centerOfMass(BodyId id) const;

    void addImpulse(BodyId id, Vec3 impulse);
    void addImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 worldPoint);
    Vec3 linearVelocity(BodyId id) const;
    void setLinearVelocity(BodyId id, Vec3 v);
    Vec3 angularVelocity(BodyId id) const;
    void setAngularVelocity(BodyId id, Vec3 w);
    bool sleeping(BodyId id) const;
    void wakeUp(BodyId id);

    // ---- the step ----
    // Moves the bodies, then finds the trigger pairs that began or ended.
    void step(float dt);

    PhysicsStats stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
