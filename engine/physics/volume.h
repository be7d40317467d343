#pragma once
// Volume components: a box, sphere or capsule on a scene object, solid or trigger, on the
// object's layer. They follow the object's world position, rotation and scale. Trigger
// enter and exit reach every enabled component of both objects (and of the object of the
// rigid body that carries each volume) after the physics step.

#include "engine/physics/world.h"
#include "engine/scene/object.h"

namespace eng {

class PhysicsService;
class RigidBody;

namespace detail {
// The physics service's bookkeeping for one volume; a clone starts afresh.
struct VolumeLink {
    VolumeId id;
    std::uint32_t slot = ~0u; // in the service's list
    ObjectPose pushed;
    // The transform's change count when `pushed` was taken: while it holds, the pose is
    // not worked out again.
    std::uint32_t pushedChanges = 0;
    VolumeDesc desc;
    const Transform* parent = nullptr;
    bool ownerStale = true;
    Ref<RigidBody> body;
    std::uint32_t group = 0;
    VolumeLink() = default;
    VolumeLink(const VolumeLink&) {}
    VolumeLink& operator=(const VolumeLink&) { return *this; }
};
} // namespace detail

class Volume : public Component {
public:
    // Scene-set.
    bool isTrigger = false;
    Vec3 center{0}; // in the object's own frame
    float friction = 0.6f;
    float restitution = 0.0f;

    virtual ShapeKind shape() const = 0;
    // The rigid body that carries the volume: on its object or the nearest ancestor.
    RigidBody* attachedRigidBody() const;
    // The volume in the world as the physics world has it now (after the last step or sync).
    WorldShape worldShape() const;
    Aabb bounds() const;
    VolumeId physicsId() const { return link_.id; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Volume() = default;
    Volume(const Volume&) = default;
    // The shape's own fields.
    virtual void describeShape(VolumeDesc& d) const = 0;

private:
    friend class PhysicsService;
    detail::VolumeLink link_;
};

class BoxVolume final : public Cloneable<BoxVolume, Volume> {
public:
    Vec3 size{1}; // full edge lengths, in the object's frame
    ShapeKind shape() const override { return ShapeKind::Box; }

protected:
    void describeShape(VolumeDesc& d) const override;
};

class SphereVolume final : public Cloneable<SphereVolume, Volume> {
public:
    float radius = 0.5f;
    ShapeKind shape() const override { return ShapeKind::Sphere; }

protected:
    void describeShape(VolumeDesc& d) const override;
};

class CapsuleVolume final : public Cloneable<CapsuleVolume, Volume> {
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end, caps included
    int direction = 1;   // axis in the object's frame: 0 x, 1 y, 2 z
    ShapeKind shape() const override { return ShapeKind::Capsule; }

protected:
    void describeShape(VolumeDesc& d) const override;
};

// Adds the physics components to the type registry (safe to call more than once).
void registerPhysicsTypes();

} // namespace eng
