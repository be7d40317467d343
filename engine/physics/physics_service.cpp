/*
 * Keeps the physics world in step with the scene's volumes and bodies. Each component's link holds
 * its world id, its slot in the service's list and the values last sent, so a push sends just what
 * differs. In the simulate stage changes are pushed, the world steps and body poses are written
 * back to the transforms; the trigger stage hands out enter and exit events. Queries see the world
 * as last pushed, and the ids they find are turned back into components through the handle packed
 * in each volume's user value.
 */
#include "engine/physics/physics_service.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"

namespace eng {

namespace {

// Index in the high half, generation in the low: index 3, generation 7 becomes 0x0000000300000007.
// unpack() must split it the same way.
std::uint64_t pack(detail::HandleId id) {
    return (std::uint64_t(id.index) << 32) | id.generation;
}

Ref<Volume> unpack(std::uint64_t user) {
    return Ref<Volume>::fromRawId({std::uint32_t(user >> 32), std::uint32_t(user & 0xffffffffu)});
}

// Must cover each field that describe() and the describeShape overrides fill in; a change in one
// left out would not reach the world.
bool sameDesc(const VolumeDesc& a, const VolumeDesc& b) {
    return a.shape == b.shape && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.trigger == b.trigger &&
           a.enabled == b.enabled && a.layer == b.layer && a.group == b.group && a.friction == b.friction &&
           a.restitution == b.restitution && a.user == b.user;
}

// Whether describing `v` again would give `d`, read from the volume's own fields: most volumes
// keep their settings for good, and building a description per volume per step to learn that
// was much of the step. Answers false when unsure (a shape it does not know); the caller then
// describes the volume in full. Compares exactly as sameDesc does.
const VolumeDesc kUnset{}; // what a shape leaves alone stays as a fresh description has it

// Refuses a disabled description: pushVolume asks only about active volumes, so that one is out of
// date and must be sent again.
bool describedAs(const Volume& v, std::uint32_t group, std::uint64_t user, const VolumeDesc& d) {
    if (!d.enabled || v.center() != d.center || v.friction() != d.friction ||
        v.restitution() != d.restitution || v.object().layer() != d.layer || group != d.group ||
        user != d.user)
        return false;
    if (const auto* box = componentCast<BoxVolume>(&v))
        return d.shape == ShapeKind::Box && v.isTrigger() == d.trigger && box->size() == d.size &&
               d.radius == kUnset.radius && d.height == kUnset.height && d.direction == kUnset.direction;
    if (const auto* sphere = componentCast<SphereVolume>(&v))
        return d.shape == ShapeKind::Sphere && v.isTrigger() == d.trigger && sphere->radius() == d.radius &&
               d.size == kUnset.size && d.height == kUnset.height && d.direction == kUnset.direction;
    if (const auto* capsule = componentCast<CapsuleVolume>(&v))
        return d.shape == ShapeKind::Capsule && v.isTrigger() == d.trigger && capsule->radius() == d.radius &&
               capsule->height() == d.height && capsule->direction() == d.direction && d.size == kUnset.size;
    if (const auto* mover = componentCast<CharacterMover>(&v))
        return d.shape == ShapeKind::Capsule && !d.trigger && mover->radius() == d.radius &&
               mover->height() == d.height && d.direction == 1 && d.size == kUnset.size;
    return false;
}

ObjectPose poseOf(const Transform& t) {
    return {t.position(), t.rotation(), t.lossyScale()};
}

// Fills the gap with the last item, so order is lost and the caller must correct the moved item's
// slot: taking slot 1 from A B C D leaves A D C, and D's slot goes from 3 to 1. A slot past the
// end, such as ~0u, is ignored.
template <class T> void eraseSlot(std::vector<T*>& list, std::uint32_t slot) {
    if (slot >= list.size()) return;
    list[slot] = list.back();
    list.pop_back();
}

} // namespace

PhysicsService::PhysicsService(Engine& engine) : engine_(engine) {}

PhysicsService::~PhysicsService() {
    // The engine empties the scene first; anything left only loses its link.
    for (Volume* v : volumes_) {
        v->link_.id = {};
        v->link_.service = nullptr;
        v->link_.queued = false;
    }
    for (RigidBody* b : bodies_)
        b->link_.id = {};
}

// ---------------------------------------------------------------- components

void PhysicsService::addVolume(Volume& v) {
    detail::VolumeLink& L = v.link_;
    L.slot = std::uint32_t(volumes_.size());
    volumes_.push_back(&v);
    // Before describe(), which copies the group found here. The id is still empty, so refreshOwner
    // does not attach the volume; that is done below once the world knows it.
    refreshOwner(v);
    L.desc = describe(v);
    L.pushed = poseOf(v.transform());
    L.pushedChanges = v.transform().changeCount();
    L.id = world_.addVolume(L.desc, L.pushed);
    L.service = this;
    v.watchObject(true);
    if (RigidBody* b = L.body.get()) world_.attachVolume(L.id, b->link_.id);
}

void PhysicsService::enableVolume(Volume& v, bool enabled) {
    detail::VolumeLink& L = v.link_;
    if (!L.id) return;
    if (enabled) {
        // Pushes skip a disabled volume, so its ancestors may have changed unseen.
        L.ownerStale = true;
        // Sends the pose if it moved, then finds the recorded description disabled and sends a new
        // one, which is what switches the volume on in the world.
        pushVolume(v);
    } else {
        world_.setEnabled(L.id, false);
        // Recorded too, or the next enable would find no difference and leave the volume off.
        L.desc.enabled = false;
    }
}

void PhysicsService::removeVolume(Volume& v) {
    detail::VolumeLink& L = v.link_;
    if (!L.id) return;
    // Exits owed by this volume go out now, while it can still be named.
    std::vector<TriggerEvent> flushed;
    world_.removeVolume(L.id, &flushed);
    L.id = {};
    L.service = nullptr;
    if (L.queued) {
        std::erase(queued_, &v);
        L.queued = false;
    }
    v.watchObject(false);
    std::uint32_t slot = L.slot;
    eraseSlot(volumes_, slot);
    if (slot < volumes_.size()) volumes_[slot]->link_.slot = slot;
    L.slot = ~0u;
    // Delivered last, when lists and link are consistent, because a handler may add or remove
    // volumes itself. L.body is still set, so the object of the carrying body can hear these exits
    // too.
    for (const TriggerEvent& e : flushed)
        deliver(e);
}

void PhysicsService::addBody(RigidBody& b) {
    detail::BodyLink& L = b.link_;
    Transform& t = b.transform();
    BodyDesc d;
    d.mass = b.mass;
    d.kinematic = b.isKinematic;
    d.useGravity = b.useGravity;
    d.linearDamping = b.drag;
    d.angularDamping = b.angularDrag;
    d.position = t.position();
    d.rotation = t.rotation();
    d.user = pack(b.handleId());
    L.id = world_.addBody(d);
    L.mass = b.mass;
    L.kinematic = b.isKinematic;
    L.gravity = b.useGravity;
    L.drag = b.drag;
    L.angularDrag = b.angularDrag;
    // "written" is the pose as the transform gives it, "simulated" the pose as the world gives it.
    // Kept apart, they let pushBody spot a move made by code and writeBack a move made by the
    // simulation.
    L.written = d.position;
    L.writtenRotation = d.rotation;
    L.writtenChanges = t.changeCount();
    L.simulated = world_.bodyPosition(L.id);
    L.simulatedRotation = world_.bodyRotation(L.id);
    L.slot = std::uint32_t(bodies_.size());
    bodies_.push_back(&b);
    // The volumes on and below this object look for their body again when next pushed;
    // refreshOwner accepts one that has an id and is active.
    ownersChanged(b.object());
}

void PhysicsService::removeBody(RigidBody& b) {
    detail::BodyLink& L = b.link_;
    if (!L.id) return;
    world_.removeBody(L.id);
    L.id = {};
    std::uint32_t slot = L.slot;
    eraseSlot(bodies_, slot);
    if (slot < bodies_.size()) bodies_[slot]->link_.slot = slot;
    L.slot = ~0u;
    // The volumes may still refer to this body until they are pushed; then refreshOwner skips it,
    // as its id is empty, and takes the nearest one further up or detaches them.
    ownersChanged(b.object());
}

void PhysicsService::ownersChanged(Object& object) {
    for (Volume* v : object.getComponentsInChildren<Volume>(true)) {
        v->link_.ownerStale = true;
        if (!v->link_.queued && v->link_.service) queueVolume(*v);
    }
}

void PhysicsService::refreshOwner(Volume& v) {
    detail::VolumeLink& L = v.link_;
    L.parent = v.transform().parent();
    L.ownerStale = false;
    RigidBody* body = nullptr;
    const Object* owner = nullptr;
    // Climbs from the volume's object to the root or to the nearest registered, active body. The
    // group comes from the first object with such a body or an active mover, and the search for a
    // body goes on past a mover: a volume under a mover that stands under a body is grouped by the
    // mover's object but attached to the body.
    for (const Object* o = &v.object(); o && !body;
         o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
        RigidBody* rb = o->getComponent<RigidBody>();
        if (rb && rb->link_.id && rb->isActiveAndEnabled()) body = rb;
        if (!owner) {
            CharacterMover* m = o->getComponent<CharacterMover>();
            if (body || (m && m->isActiveAndEnabled())) owner = o;
        }
    }
    Ref<RigidBody> next(body);
    bool changed = L.body.get() != body;
    L.body = next;
    L.group = owner ? owner->handleId().index : 0;
    if (changed && L.id) {
        if (body)
            world_.attachVolume(L.id, body->link_.id);
        else
            world_.detachVolume(L.id);
    }
}

VolumeDesc PhysicsService::describe(const Volume& v) const {
    VolumeDesc d;
    d.center = v.center();
    d.trigger = v.isTrigger();
    d.enabled = v.isActiveAndEnabled();
    d.layer = v.object().layer();
    d.group = v.link_.group;
    d.friction = v.friction();
    d.restitution = v.restitution();
    d.user = pack(v.handleId());
    v.describeShape(d); // last, so a shape may insist on its own flags
    return d;
}

void PhysicsService::pushVolume(Volume& v) {
    detail::VolumeLink& L = v.link_;
    // A disabled volume keeps its old world pose and description; enableVolume catches up on them.
    if (!L.id || !v.isActiveAndEnabled()) return;
    const Transform& t = v.object().transform(); // inline, unlike Component::transform()
    if (L.ownerStale || t.parent() != L.parent) refreshOwner(v);
    // Most volumes sit still: their transforms have not changed since the last push.
    if (t.changeCount() != L.pushedChanges) {
        ObjectPose p = poseOf(t);
        L.pushedChanges = t.changeCount();
        if (!(p == L.pushed)) {
            world_.setPose(L.id, p);
            L.pushed = p;
        }
    }
    if (describedAs(v, L.group, pack(v.handleId()), L.desc)) return;
    VolumeDesc d = describe(v);
    // describedAs also says false for a shape it does not know, so the two are compared in full
    // before anything is sent.
    if (!sameDesc(d, L.desc)) {
        world_.setDesc(L.id, d);
        L.desc = d;
    }
}

void PhysicsService::pushBody(RigidBody& b) {
    detail::BodyLink& L = b.link_;
    if (!L.id) return;
    if (b.mass != L.mass) {
        world_.setMass(L.id, b.mass);
        L.mass = b.mass;
    }
    if (b.isKinematic != L.kinematic) {
        world_.setKinematic(L.id, b.isKinematic);
        L.kinematic = b.isKinematic;
    }
    if (b.useGravity != L.gravity) {
        world_.setUseGravity(L.id, b.useGravity);
        L.gravity = b.useGravity;
    }
    if (b.drag != L.drag || b.angularDrag != L.angularDrag) {
        world_.setDamping(L.id, b.drag, b.angularDrag);
        L.drag = b.drag;
        L.angularDrag = b.angularDrag;
    }
    const Transform& t = b.transform();
    // writeBack records the count after its own writes, so a body moved by the simulation is not
    // sent back as moved by code.
    if (t.changeCount() == L.writtenChanges) return;
    Vec3 p = t.position();
    Quat q = t.rotation();
    L.writtenChanges = t.changeCount();
    if (p != L.written || q != L.writtenRotation) {
        // Moved by code, a tween or an agent since the body last wrote it.
        world_.setBodyPose(L.id, p, q);
        L.written = p;
        L.writtenRotation = q;
        // Read back so that writeBack does not take this placement for movement by the simulation.
        L.simulated = world_.bodyPosition(L.id);
        L.simulatedRotation = world_.bodyRotation(L.id);
    }
}

// ---------------------------------------------------------------- the step

void PhysicsService::queueVolume(Volume& v) {
    v.link_.queued = true;
    queued_.push_back(&v);
}

void PhysicsService::syncTransforms() {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        pushBody(*bodies_[i]);
    for (std::size_t i = 0; i < volumes_.size(); ++i)
        pushVolume(*volumes_[i]);
    // The flags must fall together with the queue: one left set would keep ownersChanged from
    // queueing that volume again.
    for (Volume* v : queued_)
        v->link_.queued = false;
    queued_.clear();
}

void PhysicsService::pushChanged() {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        pushBody(*bodies_[i]);
    // Only what was changed since the last push: most of a town stands still.
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        Volume& v = *queued_[i];
        // Cleared before the push, so a change made during it can queue the volume again; the loop
        // reads the size afresh and would reach it.
        v.link_.queued = false;
        pushVolume(v);
    }
    queued_.clear();
}

void PhysicsService::writeBack() {
    for (RigidBody* b : bodies_) {
        detail::BodyLink& L = b->link_;
        if (L.kinematic) continue;
        Vec3 p = world_.bodyPosition(L.id);
        Quat q = world_.bodyRotation(L.id);
        // A resting body leaves its transform and change count alone, so the next push does not
        // see it as moved.
        if (p == L.simulated && q == L.simulatedRotation) continue;
        L.simulated = p;
        L.simulatedRotation = q;
        Transform& t = b->transform();
        t.setPosition(p);
        t.setRotation(q);
        // Read from the transform rather than copied from p and q: pushBody compares with what the
        // transform returns, which under a parent may differ by rounding.
        L.written = t.position();
        L.writtenRotation = t.rotation();
        L.writtenChanges = t.changeCount();
    }
}

void PhysicsService::onStage(Stage stage) {
    if (stage == Stage::PhysicsSimulate) {
        pushChanged();
        world_.step(engine_.time().fixedDeltaTime);
        writeBack();
    } else if (stage == Stage::PhysicsTriggers) {
        deliverAll();
    }
}

// ---------------------------------------------------------------- trigger delivery

void PhysicsService::deliverAll() {
    // Handlers may switch volumes off; the exits that makes are delivered in this pass too.
    TriggerEvent e;
    while (world_.popTriggerEvent(e))
        deliver(e);
}

void PhysicsService::deliver(const TriggerEvent& e) {
    // A handler that removes a volume can bring removeVolume back in here. Each depth has its own
    // list, so a call at level 1 does not clear the one that level 0 is still walking, and the
    // unique_ptr keeps that list in place when deliverScratch_ grows.
    const std::size_t level = deliverDepth_;
    if (level == deliverScratch_.size())
        deliverScratch_.push_back(std::make_unique<std::vector<Ref<Component>>>());
    struct Nesting {
        std::size_t& depth;
        ~Nesting() { --depth; }
    } nesting{++deliverDepth_};
    Ref<Volume> a = unpack(e.userA), b = unpack(e.userB);
    bool enter = e.kind == TriggerEventKind::Enter;
    for (int side = 0; side < 2; ++side) {
        Ref<Volume> self = side == 0 ? a : b;
        Ref<Volume> other = side == 0 ? b : a;
        Volume* s = self.get();
        if (!s) continue;
        // The volume's own object hears it, and so does the object of the body carrying it.
        Ref<Object> receivers[2] = {Ref<Object>(s->object()), {}};
        // Left empty when the body sits on the volume's own object, which would otherwise hear the
        // event twice.
        if (RigidBody* rb = s->link_.body.get(); rb && &rb->object() != &s->object())
            receivers[1] = Ref<Object>(rb->object());
        for (const Ref<Object>& ro : receivers) {
            Object* o = ro.get();
            if (!o) continue;
            std::vector<Ref<Component>>& comps = *deliverScratch_[level];
            comps.clear();
            // Copied as references first, since a handler may add or remove components while the
            // list is walked.
            for (const auto& c : o->components())
                comps.emplace_back(c.get());
            for (const Ref<Component>& rc : comps) {
                Component* c = rc.get();
                // Looked up again for each component: an earlier handler may have destroyed the
                // other volume, and the rest then hear nothing.
                Volume* ov = other.get();
                if (!c || !ov || !c->isActiveAndEnabled()) continue;
                try {
                    if (enter)
                        c->onTriggerEnter(*ov);
                    else
                        c->onTriggerExit(*ov);
                } catch (const std::exception& ex) {
                    log::error(std::string(enter ? "onTriggerEnter" : "onTriggerExit") +
                               " of a component on '" + o->name() + "' failed: " + ex.what());
                }
            }
        }
    }
}

// ---------------------------------------------------------------- queries

Volume* PhysicsService::volumeOf(VolumeId id) const {
    // Null for an id the world no longer knows, or when the component behind the handle is gone.
    if (!world_.valid(id)) return nullptr;
    return unpack(world_.user(id)).get();
}

std::vector<Volume*> PhysicsService::resolve(const std::vector<VolumeId>& ids) const {
    std::vector<Volume*> out;
    out.reserve(ids.size());
    for (VolumeId id : ids)
        if (Volume* v = volumeOf(id)) out.push_back(v);
    return out;
}

// The queries are const and push nothing: an object moved since the last push is found at its old
// place unless syncTransforms or pushChanged runs first.
bool PhysicsService::checkBox(Vec3 center, Vec3 halfExtents, LayerMask mask, QueryTriggers t) const {
    return world_.checkBox(center, halfExtents, mask.bits, t);
}

bool PhysicsService::checkOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask,
                                      QueryTriggers t) const {
    return world_.checkOrientedBox(center, halfExtents, rotation, mask.bits, t);
}

bool PhysicsService::checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers t) const {
    return world_.checkSphere(center, radius, mask.bits, t);
}

std::vector<Volume*> PhysicsService::overlapBox(Vec3 center, Vec3 halfExtents, LayerMask mask,
                                                QueryTriggers t) const {
    return resolve(world_.overlapBox(center, halfExtents, mask.bits, t));
}

std::vector<Volume*> PhysicsService::overlapOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                        LayerMask mask, QueryTriggers t) const {
    return resolve(world_.overlapOrientedBox(center, halfExtents, rotation, mask.bits, t));
}

std::vector<Volume*> PhysicsService::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers t) const {
    return resolve(world_.overlapSphere(center, radius, mask.bits, t));
}

void PhysicsService::overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Volume*>& out,
                                   QueryTriggers t) const {
    out.clear();
    // Kept between calls, so repeated queries into the same vector need not allocate once both
    // have grown; calls that share it must not overlap.
    queryIds_.clear();
    // A radius of -2 counts as 2.
    world_.overlapShape(WorldShape::sphere(center, std::abs(radius)), mask.bits, queryIds_, t);
    for (VolumeId id : queryIds_)
        if (Volume* v = volumeOf(id)) out.push_back(v);
}

} // namespace eng
