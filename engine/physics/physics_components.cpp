/*
 * Ties volumes, the character mover and rigid bodies to the physics service as they are enabled,
 * disabled and destroyed, and passes their calls on to the physics world. A volume stays in the
 * world while disabled, whereas a body is taken out and later added anew. Changes go through
 * RigidBody::service() or pushVolume first, so the world has the current fields and pose before it
 * acts. Plain reads skip that push and give default values when there is no service or no world
 * id.
 */
#include <cmath>

#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/registry.h"

namespace eng {

// ---------------------------------------------------------------- volumes

RigidBody* Volume::attachedRigidBody() const {
    return link_.body.get();
}

WorldShape Volume::worldShape() const {
    PhysicsService* s = engine().findService<PhysicsService>();
    return s && link_.id ? s->world().shape(link_.id) : WorldShape{};
}

Aabb Volume::bounds() const {
    PhysicsService* s = engine().findService<PhysicsService>();
    return s && link_.id ? s->world().bounds(link_.id) : Aabb{};
}

void Volume::queue() {
    // Relies on link_.service, which addVolume sets and removeVolume clears, so it may run only
    // while the volume is registered.
    link_.service->queueVolume(*this);
}

void Volume::onEnable() {
    PhysicsService& s = engine().service<PhysicsService>();
    // The id survives disabling, so from the second enable on the existing world volume is
    // switched back on.
    if (link_.id)
        s.enableVolume(*this, true);
    else
        s.addVolume(*this);
}

void Volume::onDisable() {
    if (PhysicsService* s = engine().findService<PhysicsService>()) s->enableVolume(*this, false);
}

void Volume::onDestroy() {
    if (PhysicsService* s = engine().findService<PhysicsService>()) s->removeVolume(*this);
}

void BoxVolume::describeShape(VolumeDesc& d) const {
    d.shape = ShapeKind::Box;
    d.size = size_;
}

void SphereVolume::describeShape(VolumeDesc& d) const {
    d.shape = ShapeKind::Sphere;
    d.radius = radius_;
}

void CapsuleVolume::describeShape(VolumeDesc& d) const {
    d.shape = ShapeKind::Capsule;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
}

// ---------------------------------------------------------------- the mover

void CharacterMover::describeShape(VolumeDesc& d) const {
    d.shape = ShapeKind::Capsule;
    d.radius = radius_;
    d.height = height_;
    // describedAs tests for this same fixed direction and for trigger being off; change them
    // together.
    d.direction = 1;
    // describe() calls this last, so a mover is solid whatever its isTrigger field says.
    d.trigger = false;
}

void CharacterMover::onEnable() {
    Volume::onEnable();
    // After the base call, so the mover's own volume is registered and can be queued too. An
    // active mover can make its object the group owner of the volumes on and below it, so they
    // must look up their owner again.
    engine().service<PhysicsService>().ownersChanged(object());
}

void CharacterMover::onDisable() {
    Volume::onDisable();
    if (PhysicsService* s = engine().findService<PhysicsService>()) s->ownersChanged(object());
}

MoveResult CharacterMover::move(Vec3 displacement) {
    MoveResult r;
    r.position = transform().position();
    // This early return carries the current position and leaves velocity_ and last_ from the
    // previous move.
    if (!isActiveAndEnabled() || !physicsId()) return r;
    PhysicsService& s = engine().service<PhysicsService>();
    // The world must see where code may have put the object since the last step.
    s.pushVolume(*this);
    MoverSettings settings;
    settings.slopeLimit = slopeLimit;
    const Transform* self = &transform();
    // Without this the mover could be stopped by volumes on its own object or on children it
    // carries.
    settings.ignore = [&s, self](VolumeId id, std::uint64_t) {
        Volume* v = s.volumeOf(id);
        return v && (&v->transform() == self || v->transform().isChildOf(*self));
    };
    Vec3 before = r.position;
    r = s.world().moveCharacter(physicsId(), displacement, settings);
    if (r.position != before) transform().setPosition(r.position);
    // Pushed again so that a query or a second move before the next step starts from the new
    // place.
    s.pushVolume(*this);
    float dt = time().deltaTime;
    // Measured from the distance really covered, not the one asked for: asked to go 0.5 in 0.1 s
    // but stopped after 0.2, it is 2 per second, not 5. A deltaTime of zero gives zero velocity.
    velocity_ = dt > 0 ? (r.position - before) / dt : Vec3(0);
    last_ = r;
    return r;
}

// ---------------------------------------------------------------- rigid bodies

PhysicsService* RigidBody::service() const {
    // The push comes before the caller's own change: with the mass raised from 1 to 2 just before,
    // an impulse of 4 adds a speed of 2, not 4. Null covers both a missing service and an
    // unregistered body.
    PhysicsService* s = engine().findService<PhysicsService>();
    if (s && link_.id) s->pushBody(const_cast<RigidBody&>(*this)); // fields set just before a call count
    return s && link_.id ? s : nullptr;
}

void RigidBody::onEnable() {
    engine().service<PhysicsService>().addBody(*this);
}

void RigidBody::onDisable() {
    if (PhysicsService* s = engine().findService<PhysicsService>()) s->removeBody(*this);
}

void RigidBody::onDestroy() {
    if (PhysicsService* s = engine().findService<PhysicsService>()) s->removeBody(*this);
}

void RigidBody::addImpulse(Vec3 impulse) {
    if (PhysicsService* s = service()) s->world().addImpulse(link_.id, impulse);
}

void RigidBody::addImpulseAtPosition(Vec3 impulse, Vec3 worldPoint) {
    if (PhysicsService* s = service()) s->world().addImpulseAtPoint(link_.id, impulse, worldPoint);
}

Vec3 RigidBody::velocity() const {
    PhysicsService* s = engine().findService<PhysicsService>();
    return s && link_.id ? s->world().linearVelocity(link_.id) : Vec3(0);
}

void RigidBody::setVelocity(Vec3 v) {
    if (PhysicsService* s = service()) s->world().setLinearVelocity(link_.id, v);
}

Vec3 RigidBody::angularVelocity() const {
    PhysicsService* s = engine().findService<PhysicsService>();
    return s && link_.id ? s->world().angularVelocity(link_.id) : Vec3(0);
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (PhysicsService* s = service()) s->world().setAngularVelocity(link_.id, w);
}

bool RigidBody::isSleeping() const {
    PhysicsService* s = engine().findService<PhysicsService>();
    return s && link_.id && s->world().sleeping(link_.id);
}

void RigidBody::wakeUp() {
    if (PhysicsService* s = service()) s->world().wakeUp(link_.id);
}

// ---------------------------------------------------------------- registry

void registerPhysicsTypes() {
    static bool done = false;
    // A second call would add the same types again.
    if (done) return;
    done = true;
    registry()
        .add<Volume>("Volume")
        .field("isTrigger", &Volume::isTrigger_)
        .field("center", &Volume::center_)
        .field("friction", &Volume::friction_)
        .field("restitution", &Volume::restitution_);
    registry().add<BoxVolume, Volume>("BoxVolume").field("size", &BoxVolume::size_);
    registry().add<SphereVolume, Volume>("SphereVolume").field("radius", &SphereVolume::radius_);
    registry()
        .add<CapsuleVolume, Volume>("CapsuleVolume")
        .field("radius", &CapsuleVolume::radius_)
        .field("height", &CapsuleVolume::height_)
        .field("direction", &CapsuleVolume::direction_);
    // There is no direction field here, since describeShape fixes it.
    registry()
        .add<CharacterMover, Volume>("CharacterMover")
        .field("radius", &CharacterMover::radius_)
        .field("height", &CharacterMover::height_)
        .field("slopeLimit", &CharacterMover::slopeLimit);
    registry()
        .add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("useGravity", &RigidBody::useGravity)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag);
}

} // namespace eng
