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
    PhysicsService* service = nullptr;
    // In the service's list of volumes the next step pushes: set by whatever changes what the
    // world has of the volume (its fields, its object's pose or layer, its owners).
    bool queued = false;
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
    // Scene-set. Set through these, so the physics step pushes only the volumes that changed.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) { set(isTrigger_, trigger); }
    Vec3 center() const { return center_; } // in the object's own frame
    void setCenter(Vec3 center) { set(center_, center); }
    float friction() const { return friction_; }
    void setFriction(float friction) { set(friction_, friction); }
    float restitution() const { return restitution_; }
    void setRestitution(float restitution) { set(restitution_, restitution); }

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
    void onObjectChanged() override { changed(); }

protected:
    Volume() = default;
    Volume(const Volume&) = default;
    // The shape's own fields.
    virtual void describeShape(VolumeDesc& d) const = 0;
    // The world's copy is out of date: the next step pushes this volume.
    void changed() {
        if (!link_.queued && link_.service) queue();
    }
    template <class T> void set(T& field, T value) {
        if (field == value) return;
        field = value;
        changed();
    }

private:
    friend class PhysicsService;
    friend void registerPhysicsTypes();
    void queue();
    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.6f;
    float restitution_ = 0.0f;
    detail::VolumeLink link_;
};

class BoxVolume final : public Cloneable<BoxVolume, Volume> {
public:
    Vec3 size() const { return size_; } // full edge lengths, in the object's frame
    void setSize(Vec3 size) { set(size_, size); }
    ShapeKind shape() const override { return ShapeKind::Box; }

protected:
    void describeShape(VolumeDesc& d) const override;

private:
    friend void registerPhysicsTypes();
    Vec3 size_{1};
};

class SphereVolume final : public Cloneable<SphereVolume, Volume> {
public:
    float radius() const { return radius_; }
    void setRadius(float radius) { set(radius_, radius); }
    ShapeKind shape() const override { return ShapeKind::Sphere; }

protected:
    void describeShape(VolumeDesc& d) const override;

private:
    friend void registerPhysicsTypes();
    float radius_ = 0.5f;
};

class CapsuleVolume final : public Cloneable<CapsuleVolume, Volume> {
public:
    float radius() const { return radius_; }
    void setRadius(float radius) { set(radius_, radius); }
    float height() const { return height_; } // end to end, caps included
    void setHeight(float height) { set(height_, height); }
    int direction() const { return direction_; } // axis in the object's frame: 0 x, 1 y, 2 z
    void setDirection(int direction) { set(direction_, direction); }
    ShapeKind shape() const override { return ShapeKind::Capsule; }

protected:
    void describeShape(VolumeDesc& d) const override;

private:
    friend void registerPhysicsTypes();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Adds the physics components to the type registry (safe to call more than once).
void registerPhysicsTypes();

} // namespace eng
