#pragma once
// A rigid body: its object falls, tumbles and collides, shaped by the solid volumes on the
// object and on descendants that carry no body of their own. A kinematic body instead
// follows its object (tweens, agents), pushes what it meets and still meets triggers.
// Moving the object of a dynamic body from code places the body there.

#include "engine/physics/world.h"
#include "engine/scene/object.h"

namespace eng {

class PhysicsService;

namespace detail {
struct BodyLink {
    BodyId id;
    std::uint32_t slot = ~0u;
    Vec3 written{0}; // the object's pose as the service last saw or wrote it
    Quat writtenRotation{1, 0, 0, 0};
    std::uint32_t writtenChanges = 0; // the transform's change count when `written` was taken
    Vec3 simulated{0};
    Quat simulatedRotation{1, 0, 0, 0};
    float mass = 0, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true;
    BodyLink() = default;
    BodyLink(const BodyLink&) {}
    BodyLink& operator=(const BodyLink&) { return *this; }
};
} // namespace detail

class RigidBody final : public Cloneable<RigidBody, Component> {
public:
    // Scene-set; code may change them at any time.
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0; // linear damping, per second
    float angularDrag = 0.05f;

    // An instant change of momentum through the centre of mass (or at a world point).
    void addImpulse(Vec3 impulse);
    void addImpulseAtPosition(Vec3 impulse, Vec3 worldPoint);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    bool isSleeping() const;
    void wakeUp();
    BodyId physicsId() const { return link_.id; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsService;
    PhysicsService* service() const;
    detail::BodyLink link_;
};

} // namespace eng
