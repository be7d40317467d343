// Rigid bodies: mass properties, the contact solver (sequential impulses with warm
// starting, split-impulse position correction), sleeping, and the step.

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace eng {

namespace {

// Overlap up to this depth is left alone by the position pass, so resting shapes stay in contact
// instead of parting and meeting again.
constexpr float kSlop = 0.005f;
// Share of the overlap beyond the slop that the position pass aims to remove in one step.
constexpr float kBaumgarte = 0.2f;
// Shapes closing at this speed or slower get no bounce, which lets a body settle instead of
// hopping on the spot.
constexpr float kBounceThreshold = 1.0f;
// Kept squared because it is compared with a squared distance, which saves a root per pair of
// points.
constexpr float kMatchDistance2 = 0.05f * 0.05f;

// The order of the two slots matters: (1, 2) and (2, 1) give different keys. The contact pass
// therefore has to name a pair the same way round in each step for its old impulses to be found.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (std::uint64_t(a) << 32) | b;
}

// Matrices are indexed by column first, so column c is a scaled by b[c]. With a equal to b the
// result is symmetric, as the inertia sums below need.
Mat3 outer(Vec3 a, Vec3 b) {
    Mat3 m;
    for (int c = 0; c < 3; ++c)
        m[c] = a * b[c];
    return m;
}

// Inertia of a solid shape about its centre, per unit mass, in its own axes (as a matrix
// in the frame whose axes are the columns of `axes`), plus its volume.
struct ShapeMass {
    float volume = 0;
    Mat3 inertia{0.0f};
    // In world space as shapeMass returns it; updateMass then moves it into the body's frame.
    Vec3 center{0};
};

ShapeMass shapeMass(const WorldShape& s) {
    ShapeMass r;
    r.center = s.center;
    switch (s.kind) {
    case ShapeKind::Box: {
        Vec3 e = 2.0f * s.half;
        r.volume = e.x * e.y * e.z;
        // A box with half sizes (1, 0.5, 0.5) has edges (2, 1, 1) and gets (2, 5, 5) / 12: it is
        // easiest to spin about its long axis.
        Vec3 d = Vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
        Mat3 diag(0.0f);
        diag[0][0] = d.x;
        diag[1][1] = d.y;
        diag[2][2] = d.z;
        // Turns the diagonal matrix from the box's own axes into the frame its basis is given in,
        // so parts with different rotations can be added up.
        r.inertia = s.basis * diag * glm::transpose(s.basis);
        break;
    }
    case ShapeKind::Sphere: {
        float rr = s.radius;
        r.volume = 4.18879f * rr * rr * rr;
        r.inertia = Mat3(0.4f * rr * rr);
        break;
    }
    case ShapeKind::Capsule: {
        float rr = s.radius, h = 2.0f * s.halfHeight;
        // Cylinder and sphere volumes; the two half-ball caps together make one whole sphere.
        float vc = 3.14159265f * rr * rr * h, vs = 4.18879f * rr * rr * rr;
        r.volume = vc + vs;
        // Mass is shared out by volume. The test keeps a capsule of no size from dividing by zero.
        float mc = r.volume > 0 ? vc / r.volume : 0, ms = 1 - mc;
        float along = mc * rr * rr * 0.5f + ms * 0.4f * rr * rr;
        // The caps sit away from the centre, so their term has the parallel-axis shift added: h *
        // h / 4 for the half length, and 0.375 * h * r because a half ball's centre of mass lies
        // 3/8 of r beyond its flat face.
        float across =
            mc * (rr * rr * 0.25f + h * h / 12.0f) + ms * (0.4f * rr * rr + h * h * 0.25f + 0.375f * h * rr);
        // Gives `along` for a spin about the capsule's axis and `across` for one at right angles
        // to it, without building a full basis.
        r.inertia = Mat3(across) + (along - across) * outer(s.axis, s.axis);
        break;
    }
    }
    return r;
}

// Some unit vector at right angles to the unit normal n. At least one component of n is 1/sqrt(3)
// = 0.57735 or more in size, so the branch picks a pair that cannot both be near zero and
// normalize has a length to divide by. The result depends on n alone, so an unchanged normal gives
// the same tangents next step and stored friction impulses keep their direction.
Vec3 tangentOf(Vec3 n) {
    Vec3 t = std::abs(n.x) >= 0.57735f ? Vec3(n.y, -n.x, 0) : Vec3(0, n.z, -n.y);
    return glm::normalize(t);
}

// The impulse along dir that changes the relative speed at the contact by 1. A null body is
// immovable and adds nothing: a body of mass 2 pushed straight through its centre against one
// gives k = 0.5 and a result of 2. Two bodies that cannot move give 0, so no impulse comes out.
float effectiveMass(const BodySlot* a, const BodySlot* b, Vec3 rA, Vec3 rB, Vec3 dir) {
    float k = 0;
    if (a) {
        Vec3 c = glm::cross(rA, dir);
        k += a->invMass + glm::dot(c, a->invInertiaWorld * c);
    }
    if (b) {
        Vec3 c = glm::cross(rB, dir);
        k += b->invMass + glm::dot(c, b->invInertiaWorld * c);
    }
    return k > 0 ? 1.0f / k : 0.0f;
}

// The impulse acts on b and its opposite on a, in line with normals that point from a to b.
// Momentum is kept between two moving bodies; a null side simply absorbs its half.
void applyImpulse(BodySlot* a, BodySlot* b, Vec3 rA, Vec3 rB, Vec3 impulse) {
    if (a) {
        a->v -= impulse * a->invMass;
        a->w -= a->invInertiaWorld * glm::cross(rA, impulse);
    }
    if (b) {
        b->v += impulse * b->invMass;
        b->w += b->invInertiaWorld * glm::cross(rB, impulse);
    }
}

// Same rule as applyImpulse, but on pv and pw, which move the body in this step's integration and
// are then cleared. Pushing overlaps apart this way leaves no speed behind.
void applyPseudo(BodySlot* a, BodySlot* b, Vec3 rA, Vec3 rB, Vec3 impulse) {
    if (a) {
        a->pv -= impulse * a->invMass;
        a->pw -= a->invInertiaWorld * glm::cross(rA, impulse);
    }
    if (b) {
        b->pv += impulse * b->invMass;
        b->pw += b->invInertiaWorld * glm::cross(rB, impulse);
    }
}

} // namespace

// ---------------------------------------------------------------- Impl: bodies

BodySlot* PhysicsWorld::Impl::find(BodyId id) {
    return bodies.get(id);
}

const BodySlot* PhysicsWorld::Impl::find(BodyId id) const {
    return bodies.get(id);
}

// Keeps `sleeping`, `asleep` and `sleepers` in agreement; they have to change together. For a body
// that is awake it just restarts the count towards sleep.
void PhysicsWorld::Impl::wake(std::uint32_t body) {
    BodySlot& b = bodies[body];
    if (b.sleeping) {
        --asleep;
        sleepers.erase(std::find(sleepers.begin(), sleepers.end(), body));
    }
    b.sleeping = false;
    b.sleepTimer = 0;
}

// Carries the attached volumes along after the body's pose has changed, from the relative poses
// stored by attachVolume.
void PhysicsWorld::Impl::placeAttached(std::uint32_t body) {
    BodySlot& b = bodies[body];
    Vec3 origin = b.origin();
    for (std::uint32_t slot : b.volumes) {
        VolumeSlot& v = volumes[slot];
        ObjectPose p = v.pose;
        p.position = origin + b.q * v.relPosition;
        p.rotation = b.q * v.relRotation;
        // A volume that did not move is skipped, so bodies at rest cause no grid updates or dirty
        // marks.
        if (p == v.pose) continue;
        v.pose = p;
        refreshShape(slot);
        // A disabled volume still follows its body, but is not put in the grid.
        if (v.desc.enabled) {
            grid.update(slot, v.aabb);
            markDirty(slot);
        }
    }
}

// Works out centre of mass and inertia from the solid enabled volumes, sharing the body's mass
// among them by volume. To be called after a change of mass, of attached volumes or of the
// kinematic flag. The body's origin stays put, so stored relative poses remain valid.
void PhysicsWorld::Impl::updateMass(std::uint32_t body) {
    BodySlot& b = bodies[body];
    // Taken before comLocal and x change below, as the new x is measured from it.
    Vec3 origin = b.origin();
    Quat inv = glm::inverse(b.q);
    Mat3 toLocal = glm::mat3_cast(inv);
    ShapeMass parts[16];
    float totalVolume = 0;
    int n = 0;
    Vec3 com(0);
    for (std::uint32_t slot : b.volumes) {
        const VolumeSlot& v = volumes[slot];
        // Triggers and disabled volumes weigh nothing, and the first 16 usable parts are counted.
        if (!v.desc.enabled || v.desc.trigger || n == 16) continue;
        ShapeMass s = shapeMass(v.shape);
        // Written as a negated test so that a volume of NaN is skipped along with the tiny ones.
        if (!(s.volume > 1e-12f)) continue;
        s.center = inv * (s.center - origin);
        s.inertia = toLocal * s.inertia * glm::transpose(toLocal);
        parts[n++] = s;
        totalVolume += s.volume;
        com += s.center * s.volume;
    }
    Mat3 inertia(0.0f);
    if (n == 0) {
        com = Vec3(0);
        inertia = Mat3(0.1f * b.mass); // a ball of radius 0.5
    } else {
        com /= totalVolume;
        for (int i = 0; i < n; ++i) {
            // With volumes 1 and 3 and a body mass of 8, the parts weigh 2 and 6.
            float m = b.mass * parts[i].volume / totalVolume;
            Vec3 d = parts[i].center - com;
            // Parallel-axis rule: a part away from the common centre resists turning more. A part
            // of mass 2 at d = (1, 0, 0) adds 2 about y and z and nothing about x.
            inertia += m * parts[i].inertia + m * (Mat3(glm::dot(d, d)) - outer(d, d));
        }
    }
    // A flat or broken inertia has no usable inverse, so the ball's value stands in for it.
    float det = glm::determinant(inertia);
    b.invInertiaLocal =
        det > 1e-20f && std::isfinite(det) ? glm::inverse(inertia) : Mat3(1.0f / (0.1f * b.mass));
    // Keep the object where it is while its centre of mass moves.
    b.comLocal = com;
    b.x = origin + b.q * com;
    Mat3 r = glm::mat3_cast(b.q);
    b.invInertiaWorld = r * b.invInertiaLocal * glm::transpose(r);
    // An inverse mass of 0 makes a kinematic body immune to impulses, while `mass` is kept for
    // when it turns dynamic again.
    b.invMass = b.kinematic ? 0.0f : 1.0f / b.mass;
}

// ---------------------------------------------------------------- world: bodies

BodyId PhysicsWorld::addBody(const BodyDesc& desc) {
    Impl& m = *impl_;
    const BodyId id = m.bodies.acquire();
    const std::uint32_t slot = id.index;
    BodySlot& b = m.bodies[slot];
    // Clears whatever the slot held before, so nothing carries over into the new body.
    b = BodySlot{};
    b.mass = std::max(desc.mass, 1e-6f);
    if (!(desc.mass > 0)) log::warning("Physics: a rigid body needs a mass above 0; using a tiny one");
    b.kinematic = desc.kinematic;
    b.useGravity = desc.useGravity;
    b.linearDamping = std::max(desc.linearDamping, 0.0f);
    b.angularDamping = std::max(desc.angularDamping, 0.0f);
    b.x = desc.position;
    b.q = glm::normalize(desc.rotation);
    b.user = desc.user;
    // There are no volumes yet, so the centre of mass is the origin and the ball's inertia
    // applies; attachVolume works it out again.
    m.updateMass(slot);
    return id;
}

// The volumes outlive the body: they stay where they are and belong to no body from then on.
void PhysicsWorld::removeBody(BodyId id) {
    Impl& m = *impl_;
    BodySlot* b = m.find(id);
    if (!b) return;
    for (std::uint32_t slot : b->volumes) {
        VolumeSlot& v = m.volumes[slot];
        v.body = -1;
        if (v.desc.enabled) m.markDirty(slot); // pairs with former body-mates may begin
    }
    b->volumes.clear();
    // The sleep records refer to the slot index, so they are cleared before the slot is released.
    if (b->sleeping) {
        --m.asleep;
        m.sleepers.erase(std::find(m.sleepers.begin(), m.sleepers.end(), id.index));
    }
    b->sleeping = false;
    m.bodies.release(id);
}

bool PhysicsWorld::valid(BodyId id) const {
    return impl_->find(id) != nullptr;
}

// Does nothing for a stale id or a volume already on this body; a volume on another body is
// detached first. The volume keeps its world pose, which is stored relative to the body.
void PhysicsWorld::attachVolume(VolumeId volume, BodyId body) {
    Impl& m = *impl_;
    VolumeSlot* v = m.find(volume);
    BodySlot* b = m.find(body);
    if (!v || !b) return;
    if (v->body == std::int32_t(body.index)) return;
    if (v->body >= 0) detachVolume(volume);
    v->body = std::int32_t(body.index);
    Quat inv = glm::inverse(b->q);
    v->relPosition = inv * (v->pose.position - b->origin());
    v->relRotation = inv * v->pose.rotation;
    // Kept in ascending order, so sums and contacts run through the volumes in the same order
    // however they were attached.
    b->volumes.insert(std::lower_bound(b->volumes.begin(), b->volumes.end(), volume.index), volume.index);
    m.updateMass(body.index);
    m.wake(body.index);
    if (v->desc.enabled) m.markDirty(volume.index);
}

void PhysicsWorld::detachVolume(VolumeId volume) {
    Impl& m = *impl_;
    VolumeSlot* v = m.find(volume);
    if (!v || v->body < 0) return;
    std::uint32_t body = std::uint32_t(v->body);
    auto& list = m.bodies[body].volumes;
    list.erase(std::remove(list.begin(), list.end(), volume.index), list.end());
    v->body = -1;
    // The body keeps its full mass, now spread over the volumes that are left.
    m.updateMass(body);
    m.wake(body);
    if (v->desc.enabled) m.markDirty(volume.index);
}

void PhysicsWorld::setMass(BodyId id, float mass) {
    BodySlot* b = impl_->find(id);
    if (!b) return;
    // The negated test catches NaN as well as zero and negative values.
    if (!(mass > 0)) {
        log::warning("Physics: a rigid body needs a mass above 0; using a tiny one");
        mass = 1e-6f;
    }
    b->mass = mass;
    impl_->updateMass(id.index);
}

float PhysicsWorld::mass(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    BodySlot* b = impl_->find(id);
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    b->v = b->w = Vec3(0);
    impl_->updateMass(id.index);
    impl_->wake(id.index);
}

bool PhysicsWorld::kinematic(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b && b->kinematic;
}

void PhysicsWorld::setUseGravity(BodyId id, bool use) {
    BodySlot* b = impl_->find(id);
    if (!b || b->useGravity == use) return;
    b->useGravity = use;
    impl_->wake(id.index);
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
    BodySlot* b = impl_->find(id);
    if (!b) return;
    b->linearDamping = std::max(linear, 0.0f);
    b->angularDamping = std::max(angular, 0.0f);
}

// Places the body's origin, not its centre of mass. A kinematic body gets a velocity from the
// move; a dynamic one is teleported, keeps its velocity and wakes up.
void PhysicsWorld::setBodyPose(BodyId id, Vec3 position, Quat rotation) {
    Impl& m = *impl_;
    BodySlot* b = m.find(id);
    if (!b) return;
    if (!isFinite(position) || !isFinite(rotation)) {
        log::error("Physics: a rigid body was given a broken pose");
        return;
    }
    rotation = glm::normalize(rotation);
    if (position == b->origin() && rotation == b->q) return;
    // An inside-out box: merging the first volume's bounds into it gives just those bounds.
    Aabb before{Vec3(1e30f), Vec3(-1e30f)};
    for (std::uint32_t slot : b->volumes)
        before = before.merged(m.volumes[slot].aabb);
    Vec3 x = position + rotation * b->comLocal;
    if (b->kinematic) {
        // The move becomes the body's velocity for the next step, so what it meets is pushed.
        float dt = m.lastDt;
        // Moving 0.1 with a last step of 0.02 gives a speed of 5. stepBodies clears it again after
        // one step.
        b->v = (x - b->x) / dt;
        Quat dq = rotation * glm::inverse(b->q);
        // q and -q are the same rotation; taking w as positive gives the shorter way round.
        if (dq.w < 0) dq = -dq;
        Vec3 axis(dq.x, dq.y, dq.z);
        float s = glm::length(axis);
        // The vector part has length sin(angle / 2) and w is cos(angle / 2), hence twice the
        // atan2. Without a turn there is no axis to divide out, so the spin is zero.
        b->w = s > 1e-9f ? axis / s * (2.0f * dmath::atan2(s, dq.w) / dt) : Vec3(0);
    } else {
        m.wake(id.index);
    }
    b->x = x;
    b->q = rotation;
    // Nothing reads a kinematic body's inertia (no impulse moves it, the solver does not take
    // it), and it is worked out afresh from the rotation when the body turns dynamic.
    if (!b->kinematic) {
        Mat3 r = glm::mat3_cast(b->q);
        b->invInertiaWorld = r * b->invInertiaLocal * glm::transpose(r);
    }
    m.placeAttached(id.index);
    // Covers the old and the new place, so bodies that rested on this one wake as well as those it
    // now meets.
    Aabb after = before;
    bool solid = false;
    for (std::uint32_t slot : b->volumes) {
        const VolumeSlot& v = m.volumes[slot];
        after = after.merged(v.aabb);
        solid = solid || (!v.desc.trigger && v.desc.enabled);
    }
    if (solid) m.wakeTouching(after);
}

Vec3 PhysicsWorld::bodyPosition(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->origin() : Vec3(0);
}

Quat PhysicsWorld::bodyRotation(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->q : Quat(1, 0, 0, 0);
}

Vec3 PhysicsWorld::centerOfMass(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->x : Vec3(0);
}

void PhysicsWorld::addImpulse(BodyId id, Vec3 impulse) {
    BodySlot* b = impl_->find(id);
    if (!b || b->kinematic || !isFinite(impulse)) return;
    b->v += impulse * b->invMass;
    impl_->wake(id.index);
}

void PhysicsWorld::addImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 worldPoint) {
    BodySlot* b = impl_->find(id);
    if (!b || b->kinematic || !isFinite(impulse) || !isFinite(worldPoint)) return;
    b->v += impulse * b->invMass;
    // The lever arm runs from the centre of mass, so an impulse aimed through it adds no spin.
    b->w += b->invInertiaWorld * glm::cross(worldPoint - b->x, impulse);
    impl_->wake(id.index);
}

Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->v : Vec3(0);
}

void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    BodySlot* b = impl_->find(id);
    if (!b || b->kinematic || !isFinite(v)) return;
    b->v = v;
    impl_->wake(id.index);
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b ? b->w : Vec3(0);
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 w) {
    BodySlot* b = impl_->find(id);
    if (!b || b->kinematic || !isFinite(w)) return;
    b->w = w;
    impl_->wake(id.index);
}

bool PhysicsWorld::sleeping(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    return b && b->sleeping;
}

void PhysicsWorld::wakeUp(BodyId id) {
    if (impl_->find(id)) impl_->wake(id.index);
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::error("Physics: the step needs a duration above 0");
        return;
    }
    impl_->stepBodies(dt);
    // Runs after the bodies have moved, so triggers are tested against the poses this step ends
    // with.
    impl_->updateTriggers();
}

// The order of phases matters: wake, apply forces, find contacts, warm start, solve velocities,
// solve overlaps, integrate, then store impulses. Contacts are found once, at the poses before
// integration, and the solver works on those fixed points throughout.
void PhysicsWorld::Impl::stepBodies(float dt) {
    lastDt = dt;
    const PhysicsSettings& s = settings;
    const float sleepLin2 = s.sleepLinearSpeed * s.sleepLinearSpeed;
    const float sleepAng2 = s.sleepAngularSpeed * s.sleepAngularSpeed;

    // Moving bodies wake the sleeping ones they are about to touch; a body woken here does
    // not wake others before it has moved itself.
    for (std::uint32_t i = 0; asleep > 0 && i < bodies.size(); ++i) {
        BodySlot& b = bodies[i];
        if (!bodies.taken(i) || !b.simulated()) continue;
        if (glm::dot(b.v, b.v) <= sleepLin2 && glm::dot(b.w, b.w) <= sleepAng2) continue;
        // The distance the body can cover in this step, plus the contact margin.
        float reach = s.contactMargin + glm::length(b.v) * dt;
        for (std::uint32_t slot : b.volumes) {
            const VolumeSlot& v = volumes[slot];
            if (!v.desc.enabled || v.desc.trigger) continue;
            Aabb box = v.aabb.expanded(reach);
            grid.query(box, scratch);
            for (std::uint32_t c : scratch) {
                const VolumeSlot& o = volumes[c];
                if (o.body < 0 || o.body == std::int32_t(i)) continue;
                if (bodies[std::size_t(o.body)].sleeping && contactAllowed(v, o) && box.overlaps(o.aabb))
                    wake(std::uint32_t(o.body));
            }
        }
    }

    // Forces, after the wake test: the pull of one step alone wakes nobody.
    for (std::uint32_t i = 0; i < bodies.size(); ++i) {
        BodySlot& b = bodies[i];
        if (!bodies.taken(i) || !b.simulated()) continue;
        if (b.useGravity) b.v += s.gravity * dt;
        // Dividing by 1 + dt * damping keeps the factor between 0 and 1 for any step length: with
        // dt * damping = 1 the speed halves, and no damping, however large, can reverse it.
        b.v *= 1.0f / (1.0f + dt * b.linearDamping);
        b.w *= 1.0f / (1.0f + dt * b.angularDamping);
    }

    // Contacts.
    constraints.clear();
    Manifold man;
    for (std::uint32_t i = 0; i < bodies.size(); ++i) {
        BodySlot& b = bodies[i];
        if (!bodies.taken(i) || !b.simulated()) continue;
        // Faster bodies look further ahead, up to a limit: at speed 6 and a step of 0.02 the extra
        // is 0.12, while speed 30 would ask for 0.6 and gets 0.25.
        float margin = s.contactMargin + std::min(glm::length(b.v) * dt, 0.25f);
        for (std::uint32_t slot : b.volumes) {
            const VolumeSlot& v = volumes[slot];
            if (!v.desc.enabled || v.desc.trigger) continue;
            Aabb box = v.aabb.expanded(margin);
            grid.query(box, scratch);
            for (std::uint32_t c : scratch) {
                const VolumeSlot& o = volumes[c];
                if (!contactAllowed(v, o) || !box.overlaps(o.aabb)) continue;
                std::int32_t ob = o.body;
                bool otherSimulated = ob >= 0 && bodies[std::size_t(ob)].simulated();
                // Two simulated bodies would meet in both turns of the loop. Keeping the pair from
                // the lower index solves it once and gives its key a steady order.
                if (otherSimulated && ob < std::int32_t(i)) continue; // found from that side
                if (!collide(v.shape, o.shape, margin, man)) continue;
                Constraint k;
                k.a = std::int32_t(i);
                // Anything not simulated enters the solver as -1, an immovable partner.
                k.b = otherSimulated ? ob : -1;
                k.va = slot;
                k.vb = c;
                k.normal = man.normal;
                k.t1 = tangentOf(man.normal);
                k.t2 = glm::cross(man.normal, k.t1);
                k.friction = 0.5f * (v.desc.friction + o.desc.friction);
                k.restitution = 0.5f * (v.desc.restitution + o.desc.restitution);
                k.count = man.count;
                const BodySlot* kin =
                    ob >= 0 && bodies[std::size_t(ob)].kinematic ? &bodies[std::size_t(ob)] : nullptr;
                Quat invA = glm::inverse(b.q);
                for (int p = 0; p < man.count; ++p) {
                    SolverPoint& sp = k.points[p];
                    Vec3 pos = man.points[p].position;
                    sp.rA = pos - b.x;
                    sp.rB = otherSimulated ? pos - bodies[std::size_t(ob)].x : Vec3(0);
                    // Stored in body a's own frame, so the point can be recognised next step after
                    // the body has moved and turned.
                    sp.localA = invA * sp.rA;
                    sp.separation = man.points[p].separation;
                    // Speed of the kinematic body at this very point, spin included, so a turning
                    // platform drags what stands on it.
                    if (kin) sp.otherVelocity = kin->v + glm::cross(kin->w, pos - kin->x);
                }
                constraints.push_back(k);
            }
        }
    }
    lastContacts = 0;

    // Prepare, and warm start from last step's matching points.
    for (Constraint& k : constraints) {
        BodySlot* a = &bodies[std::size_t(k.a)];
        BodySlot* b = k.b >= 0 ? &bodies[std::size_t(k.b)] : nullptr;
        std::uint64_t key = pairKey(k.va, k.vb);
        // The binary search relies on the cache having been sorted by key at the end of the last
        // step.
        auto it = std::lower_bound(cache.begin(), cache.end(), key,
                                   [](const CachedManifold& c, std::uint64_t k) { return c.key < k; });
        const CachedManifold* old = it != cache.end() && it->key == key ? &*it : nullptr;
        lastContacts += k.count;
        for (int p = 0; p < k.count; ++p) {
            SolverPoint& sp = k.points[p];
            // Arms and inertia stay fixed while solving, so these are worked out once per point.
            sp.normalMass = effectiveMass(a, b, sp.rA, sp.rB, k.normal);
            sp.tangentMass1 = effectiveMass(a, b, sp.rA, sp.rB, k.t1);
            sp.tangentMass2 = effectiveMass(a, b, sp.rA, sp.rB, k.t2);
            Vec3 va = a->v + glm::cross(a->w, sp.rA);
            Vec3 vb = b ? b->v + glm::cross(b->w, sp.rB) : sp.otherVelocity;
            // Negative when the shapes are closing. With vn = -4, restitution 0.5, a gap of 0.05
            // and dt = 0.02, the gap would end at -0.03, so the point gets a bounce speed of 2.
            float vn = glm::dot(vb - va, k.normal);
            // Bounce when the shapes meet within this step; a little early is not seen.
            sp.bounce = (vn < -kBounceThreshold && sp.separation + vn * dt <= 0) ? -k.restitution * vn : 0.0f;
            if (old) {
                for (int q = 0; q < old->count; ++q) {
                    Vec3 d = old->localA[q] - sp.localA;
                    if (glm::dot(d, d) < kMatchDistance2) {
                        sp.pn = old->pn[q];
                        sp.pt1 = old->pt1[q];
                        sp.pt2 = old->pt2[q];
                        break;
                    }
                }
            }
            // The inherited totals have to be applied to the velocities too, because the solver
            // below adds just the differences from them.
            applyImpulse(a, b, sp.rA, sp.rB, k.normal * sp.pn + k.t1 * sp.pt1 + k.t2 * sp.pt2);
        }
    }

    // Velocities: friction, then the normal push.
    for (int iter = 0; iter < s.velocityIterations; ++iter) {
        for (Constraint& k : constraints) {
            BodySlot* a = &bodies[std::size_t(k.a)];
            BodySlot* b = k.b >= 0 ? &bodies[std::size_t(k.b)] : nullptr;
            for (int p = 0; p < k.count; ++p) {
                SolverPoint& sp = k.points[p];
                Vec3 dv = (b ? b->v + glm::cross(b->w, sp.rB) : sp.otherVelocity) -
                          (a->v + glm::cross(a->w, sp.rA));
                // Friction is bounded by the normal impulse gathered so far, so a heavier press
                // holds more.
                float limit = k.friction * sp.pn;
                float l1 = -glm::dot(dv, k.t1) * sp.tangentMass1;
                // The running total is clamped, not the single change: with limit 0.3, a total of
                // 0.25 and a wish of 0.1, the total becomes 0.3 and 0.05 is applied.
                float n1 = std::clamp(sp.pt1 + l1, -limit, limit);
                l1 = n1 - sp.pt1;
                sp.pt1 = n1;
                float l2 = -glm::dot(dv, k.t2) * sp.tangentMass2;
                float n2 = std::clamp(sp.pt2 + l2, -limit, limit);
                l2 = n2 - sp.pt2;
                sp.pt2 = n2;
                applyImpulse(a, b, sp.rA, sp.rB, k.t1 * l1 + k.t2 * l2);
            }
            for (int p = 0; p < k.count; ++p) {
                SolverPoint& sp = k.points[p];
                Vec3 dv = (b ? b->v + glm::cross(b->w, sp.rB) : sp.otherVelocity) -
                          (a->v + glm::cross(a->w, sp.rA));
                float vn = glm::dot(dv, k.normal);
                // Still apart: allow closing the gap this step, no more (speculative contact).
                float target = sp.bounce > 0 ? sp.bounce : sp.separation > 0 ? -sp.separation / dt : 0.0f;
                // A gap of 0.01 with dt = 0.02 gives a target of -0.5, so closing at up to 0.5
                // meets no resistance.
                float l = -(vn - target) * sp.normalMass;
                // A contact can push but not pull, so the total stays at 0 or more. A single
                // change may still be negative and take back an earlier excess: a total of 2 with
                // a change of -3 ends at 0, and -2 is applied.
                float n = std::max(sp.pn + l, 0.0f);
                l = n - sp.pn;
                sp.pn = n;
                applyImpulse(a, b, sp.rA, sp.rB, k.normal * l);
            }
        }
    }

    // Positions: push overlapping shapes apart without adding real velocity.
    for (int iter = 0; iter < s.positionIterations; ++iter) {
        for (Constraint& k : constraints) {
            BodySlot* a = &bodies[std::size_t(k.a)];
            BodySlot* b = k.b >= 0 ? &bodies[std::size_t(k.b)] : nullptr;
            for (int p = 0; p < k.count; ++p) {
                SolverPoint& sp = k.points[p];
                float depth = -sp.separation - kSlop;
                if (depth <= 0) continue;
                Vec3 dv =
                    (b ? b->pv + glm::cross(b->pw, sp.rB) : Vec3(0)) - (a->pv + glm::cross(a->pw, sp.rA));
                float vn = glm::dot(dv, k.normal);
                // A separation of -0.025 leaves a depth of 0.02 past the slop; with dt = 0.02 the
                // aim is a parting speed of 0.2, which moves the shapes 0.004 in this step.
                float l = -(vn - kBaumgarte * depth / dt) * sp.normalMass;
                float n = std::max(sp.pp + l, 0.0f);
                l = n - sp.pp;
                sp.pp = n;
                applyPseudo(a, b, sp.rA, sp.rB, k.normal * l);
            }
        }
    }

    // Integrate, then sleep what has stayed still long enough.
    for (std::uint32_t i = 0; i < bodies.size(); ++i) {
        BodySlot& b = bodies[i];
        if (!bodies.taken(i) || !b.simulated()) continue;
        float ws = glm::length(b.w);
        // Limits the spin while keeping its axis. An infinite spin turns into NaN here, which the
        // next test catches.
        if (ws > s.maxAngularSpeed) b.w *= s.maxAngularSpeed / ws;
        if (!isFinite(b.v) || !isFinite(b.w)) {
            log::error("Physics: a rigid body's velocity broke; it is stopped");
            b.v = b.w = Vec3(0);
        }
        b.x += (b.v + b.pv) * dt;
        Vec3 w = b.w + b.pw;
        // The spin is in world axes, so it multiplies q from the left. This first-order step
        // stretches the quaternion slightly, and normalize brings it back to unit length.
        b.q = glm::normalize(b.q + Quat(0, w.x, w.y, w.z) * b.q * (0.5f * dt));
        b.pv = b.pw = Vec3(0);
        Mat3 r = glm::mat3_cast(b.q);
        // Has to follow the new rotation, since impulses given between steps use it as well.
        b.invInertiaWorld = r * b.invInertiaLocal * glm::transpose(r);
        // Both speeds have to stay low for sleepTime in a row; one faster step starts the count
        // again.
        if (glm::dot(b.v, b.v) < sleepLin2 && glm::dot(b.w, b.w) < sleepAng2) {
            b.sleepTimer += dt;
            if (b.sleepTimer >= s.sleepTime) {
                b.sleeping = true;
                ++asleep;
                sleepers.push_back(i);
                // With the leftover speed cleared, a body woken later starts from rest.
                b.v = b.w = Vec3(0);
            }
        } else {
            b.sleepTimer = 0;
        }
        placeAttached(i);
    }
    // A kinematic body's velocity came from its last move and served this step only.
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
        if (bodies.taken(i) && bodies[i].kinematic) bodies[i].v = bodies[i].w = Vec3(0);

    // Remember this step's impulses for the next.
    nextCache.clear();
    for (const Constraint& k : constraints) {
        CachedManifold c;
        c.key = pairKey(k.va, k.vb);
        c.count = k.count;
        for (int p = 0; p < k.count; ++p) {
            // The totals are stored, not the last changes, as the warm start expects the whole
            // impulse.
            c.localA[p] = k.points[p].localA;
            c.pn[p] = k.points[p].pn;
            c.pt1[p] = k.points[p].pt1;
            c.pt2[p] = k.points[p].pt2;
        }
        nextCache.push_back(c);
    }
    std::sort(nextCache.begin(), nextCache.end(),
              [](const CachedManifold& x, const CachedManifold& y) { return x.key < y.key; });
    // Swapping keeps the storage of both lists for reuse in later steps.
    cache.swap(nextCache);
}

} // namespace eng
