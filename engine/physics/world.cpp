// Volumes, trigger pairs, overlap queries and the character mover. Bodies and the
// contact solver are in bodies.cpp.

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace eng {

namespace {

// Stores collision volumes, tracks which overlap as trigger pairs, answers overlap queries and
// moves a character among solid volumes. Public methods turn an id into a slot, change it, then
// bring its world shape, box and grid entry up to date. Most changes that can affect trigger pairs
// only mark the slot dirty; updateTriggers later compares it with its stored partners and queues
// enters and exits for the owner to collect. Disabling or removing a volume queues its exits at
// once. Queries, the mover and updateTriggers share one scratch list, so none may run inside
// another.
bool sameShape(const VolumeDesc& a, const VolumeDesc& b) {
    return a.shape == b.shape && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

// Slot indices alone give a full order here: a step's list holds a pair at most once, so no two
// events tie and the unstable std::sort still has one possible result.
bool eventBefore(const TriggerEvent& x, const TriggerEvent& y) {
    if (x.a.index != y.a.index) return x.a.index < y.a.index;
    return x.b.index < y.b.index;
}

// Does not look for an equal item, so the caller must know it is absent. Partner lists stay
// ascending because updateTriggers merges against them.
void insertSorted(std::vector<std::uint32_t>& v, std::uint32_t item) {
    v.insert(std::lower_bound(v.begin(), v.end(), item), item);
}

void eraseSorted(std::vector<std::uint32_t>& v, std::uint32_t item) {
    auto it = std::lower_bound(v.begin(), v.end(), item);
    if (it != v.end() && *it == item) v.erase(it);
}

} // namespace

// ---------------------------------------------------------------- Impl: volumes

VolumeSlot* PhysicsWorld::Impl::find(VolumeId id) {
    // Null for an id that no longer names a volume; the public methods rely on this to ignore
    // stale ids.
    return volumes.get(id);
}

const VolumeSlot* PhysicsWorld::Impl::find(VolumeId id) const {
    return volumes.get(id);
}

// Must run after any change to the pose or to a shape field, and before the grid is given v.aabb,
// since the grid and the overlap tests use only the derived shape and box.
void PhysicsWorld::Impl::refreshShape(std::uint32_t slot) {
    VolumeSlot& v = volumes[slot];
    const VolumeDesc& d = v.desc;
    const ObjectPose& p = v.pose;
    // Sizes take the absolute scale, so a mirrored object keeps positive extents, while the centre
    // below uses the signed scale and moves to the mirrored side.
    Vec3 s = glm::abs(p.scale);
    Vec3 c = p.position + p.rotation * (d.center * p.scale);
    switch (d.shape) {
    case ShapeKind::Box:
        v.shape = WorldShape::box(c, 0.5f * glm::abs(d.size) * s, p.rotation);
        break;
    case ShapeKind::Sphere:
        // A sphere cannot become an ellipsoid, so the largest axis scale is used and the result
        // covers the stretched shape.
        v.shape = WorldShape::sphere(c, std::abs(d.radius) * std::max({s.x, s.y, s.z}));
        break;
    case ShapeKind::Capsule: {
        int k = std::clamp(d.direction, 0, 2);
        // The two axes other than k, by wrapping: for k = 1 these are s[2] and s[0]. The larger
        // one scales the radius.
        float across = std::max(s[(k + 1) % 3], s[(k + 2) % 3]);
        float r = std::abs(d.radius) * across;
        float h = std::abs(d.height) * s[k];
        // Height includes the caps, so the radius comes off each end. Radius 0.5 and height 2
        // along y with scale (1, 2, 3) give r = 1.5, h = 4 and a half segment of 0.5. With scale
        // (3, 1, 1), 1 - 1.5 is negative and clamps to 0, leaving a sphere.
        float halfSegment = std::max(0.5f * h - r, 0.0f);
        Vec3 localAxis(0);
        localAxis[k] = 1;
        Vec3 axis = p.rotation * localAxis;
        v.shape = WorldShape::capsule(c - axis * halfSegment, c + axis * halfSegment, r);
        break;
    }
    }
    v.aabb = eng::bounds(v.shape);
}

void PhysicsWorld::Impl::markDirty(std::uint32_t slot) {
    VolumeSlot& v = volumes[slot];
    // The flag keeps a slot from being listed again while it waits, however often it moves between
    // two runs of updateTriggers.
    if (v.dirty) return;
    v.dirty = true;
    dirtyList.push_back(slot);
}

bool PhysicsWorld::Impl::triggerPairAllowed(const VolumeSlot& a, const VolumeSlot& b) const {
    if (!a.desc.enabled || !b.desc.enabled) return false;
    if (!a.desc.trigger && !b.desc.trigger) return false;
    // Group 0 means no group, so two volumes that both have 0 may still meet.
    if (a.desc.group != 0 && a.desc.group == b.desc.group) return false;
    // Free volumes all have body -1; without the >= 0 test any two of them would count as parts of
    // the same body.
    if (a.body >= 0 && a.body == b.body) return false;
    return layersCollide(a.desc.layer, b.desc.layer);
}

bool PhysicsWorld::Impl::contactAllowed(const VolumeSlot& a, const VolumeSlot& b) const {
    // Both volumes must be solid, whereas triggerPairAllowed needs at least one trigger, so no
    // pair can pass both tests.
    if (!a.desc.enabled || !b.desc.enabled || a.desc.trigger || b.desc.trigger) return false;
    if (a.desc.group != 0 && a.desc.group == b.desc.group) return false;
    if (a.body >= 0 && a.body == b.body) return false;
    return layersCollide(a.desc.layer, b.desc.layer);
}

// The pair must exist: the count goes down without a check. Both partner lists are edited, because
// each volume of a pair lists the other.
void PhysicsWorld::Impl::endPair(std::uint32_t a, std::uint32_t b, std::vector<TriggerEvent>* sink) {
    eraseSorted(volumes[a].partners, b);
    eraseSorted(volumes[b].partners, a);
    --pairCount;
    // Events name the lower slot first, whichever volume caused the change.
    std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    TriggerEvent e{TriggerEventKind::Exit, idOf(lo), idOf(hi), volumes[lo].desc.user, volumes[hi].desc.user};
    (sink ? *sink : pending).push_back(e);
}

void PhysicsWorld::Impl::dropAllPairs(std::uint32_t slot) {
    // A copy, because endPair erases from this very list while the loop runs.
    std::vector<std::uint32_t> old = volumes[slot].partners;
    for (std::uint32_t p : old)
        endPair(slot, p, nullptr);
}

void PhysicsWorld::Impl::wakeTouching(const Aabb& box) {
    if (asleep == 0) return;
    // A few sleepers are quicker to look over than the grid is to ask. An enabled volume is
    // in the grid under its current box, and a box that meets `box` has cells that meet its
    // cells: the same bodies wake either way (and the order they wake in changes nothing).
    // Backwards, as waking takes a sleeper out of the list and keeps the order of the rest.
    if (sleepers.size() <= kLookOverSleepers) {
        for (std::size_t k = sleepers.size(); k-- > 0;) {
            const std::uint32_t i = sleepers[k];
            for (std::uint32_t slot : bodies[i].volumes)
                if (grid.contains(slot) && volumes[slot].aabb.overlaps(box)) {
                    // Leave the inner loop at once: the body is awake now, and its other volumes
                    // need no test.
                    wake(i);
                    break;
                }
        }
        return;
    }
    // A scratch list of its own, so waking bodies does not overwrite the one used by queries and
    // the mover.
    grid.query(box, wakeScratch);
    for (std::uint32_t c : wakeScratch) {
        const VolumeSlot& o = volumes[c];
        if (o.body < 0) continue;
        BodySlot& b = bodies[std::size_t(o.body)];
        // Several volumes of one body can turn up; after the first wakes it, the sleeping test
        // skips the rest. The box test is needed since the grid may return volumes that only share
        // a cell.
        if (b.sleeping && o.aabb.overlaps(box)) wake(std::uint32_t(o.body));
    }
}

void PhysicsWorld::Impl::updateTriggers() {
    // Slots are handled in index order, whatever order the calls marked them in.
    std::sort(dirtyList.begin(), dirtyList.end());
    stepExits.clear();
    stepEnters.clear();
    for (std::uint32_t slot : dirtyList) {
        VolumeSlot& v = volumes[slot];
        v.dirty = false;
        // Removed and disabled volumes had their pairs ended when that happened, so nothing is
        // left to compare.
        if (!volumes.taken(slot) || !v.desc.enabled) continue;
        grid.queryAny(v.aabb, scratch);
        current.clear();
        for (std::uint32_t c : scratch) {
            if (c == slot) continue;
            const VolumeSlot& o = volumes[c];
            // Cheapest tests first: flags and layers, then boxes, then the exact shapes.
            if (triggerPairAllowed(v, o) && v.aabb.overlaps(o.aabb) && overlaps(v.shape, o.shape))
                current.push_back(c);
        }
        std::sort(current.begin(), current.end()); // a few at most: cheaper than a query in order
        // A reference to the live list. It stays unchanged during the walk, because the loop edits
        // only the partners' lists and a volume is never its own partner.
        const std::vector<std::uint32_t>& old = v.partners;
        std::size_t i = 0, j = 0;
        // Merges two ascending lists. With old {2, 5} and current {5, 9}, 2 is only in the old one
        // and exits, 5 is in both and stays without an event, and 9 is new and enters.
        while (i < old.size() || j < current.size()) {
            bool takeOld = j == current.size() || (i < old.size() && old[i] < current[j]);
            bool takeNew = i == old.size() || (j < current.size() && current[j] < old[i]);
            if (takeOld) {
                std::uint32_t p = old[i++];
                // The partner's list is corrected at once. If the partner is dirty too, its own
                // turn finds the pair already settled, so the event is made and counted once.
                eraseSorted(volumes[p].partners, slot);
                --pairCount;
                std::uint32_t lo = std::min(slot, p), hi = std::max(slot, p);
                stepExits.push_back({TriggerEventKind::Exit, idOf(lo), idOf(hi), volumes[lo].desc.user,
                                     volumes[hi].desc.user});
            } else if (takeNew) {
                std::uint32_t p = current[j++];
                insertSorted(volumes[p].partners, slot);
                ++pairCount;
                std::uint32_t lo = std::min(slot, p), hi = std::max(slot, p);
                stepEnters.push_back({TriggerEventKind::Enter, idOf(lo), idOf(hi), volumes[lo].desc.user,
                                      volumes[hi].desc.user});
            } else {
                ++i;
                ++j;
            }
        }
        // Only now may the stored list change, as `old` refers to it. The swap also hands the
        // former buffer to `current` for reuse.
        v.partners.swap(current);
    }
    dirtyList.clear();
    std::sort(stepExits.begin(), stepExits.end(), eventBefore);
    std::sort(stepEnters.begin(), stepEnters.end(), eventBefore);
    // Exits of this step go ahead of its enters, and both follow whatever is still undelivered.
    pending.insert(pending.end(), stepExits.begin(), stepExits.end());
    pending.insert(pending.end(), stepEnters.begin(), stepEnters.end());
}

// ---------------------------------------------------------------- world: general

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defaulted here and not in the header, where Impl is only declared: unique_ptr needs the complete
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings;
}
void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->settings.gravity = gravity;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    // The matrix has one 32-bit row per layer; an index outside 0 to 31 would leave the array or
    // shift too far.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::error("Physics: layer out of range in the collision matrix");
        return;
    }
    Impl& m = *impl_;
    if (collide) {
        // Both halves are written so the matrix stays symmetric and the order of the layers never
        // matters.
        m.matrix[a] |= 1u << b;
        m.matrix[b] |= 1u << a;
    } else {
        m.matrix[a] &= ~(1u << b);
        m.matrix[b] &= ~(1u << a);
    }
    // Pairs on these layers may begin or end.
    for (std::uint32_t i = 0; i < m.volumes.size(); ++i) {
        const VolumeSlot& v = m.volumes[i];
        if (m.volumes.taken(i) && v.desc.enabled && (v.desc.layer == a || v.desc.layer == b)) m.markDirty(i);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return impl_->layersCollide(a, b);
}

PhysicsStats PhysicsWorld::stats() const {
    const Impl& m = *impl_;
    PhysicsStats s;
    s.volumes = int(m.volumes.count());
    s.bodies = int(m.bodies.count());
    for (std::uint32_t i = 0; i < m.bodies.size(); ++i)
        if (m.bodies.taken(i) && m.bodies[i].simulated()) ++s.awakeBodies;
    s.triggerPairs = m.pairCount;
    s.contacts = m.lastContacts;
    return s;
}

// ---------------------------------------------------------------- world: volumes

VolumeId PhysicsWorld::addVolume(const VolumeDesc& desc, const ObjectPose& pose) {
    Impl& m = *impl_;
    const std::uint32_t slot = m.volumes.acquire().index;
    VolumeSlot& v = m.volumes[slot];
    v.desc = desc;
    // Layers are used as shift counts and matrix rows, so they are clamped on the way in: 40
    // becomes 31.
    v.desc.layer = std::clamp(desc.layer, 0, 31);
    v.pose = pose;
    // Slots are reused, so the body and partners of a former occupant are reset.
    v.body = -1;
    v.partners.clear();
    m.refreshShape(slot);
    if (v.desc.enabled) {
        m.grid.insert(slot, v.aabb);
        // Its pairs are not looked for here; the enters appear when updateTriggers next runs.
        m.markDirty(slot);
        if (!v.desc.trigger) m.wakeTouching(v.aabb);
    }
    return m.idOf(slot);
}

void PhysicsWorld::removeVolume(VolumeId id, std::vector<TriggerEvent>* flushed) {
    Impl& m = *impl_;
    VolumeSlot* v = m.find(id);
    if (!v) return;
    std::uint32_t slot = id.index;
    // Before the release, while the slot still yields the id and user value that the exit events
    // must carry.
    m.dropAllPairs(slot);
    if (flushed) {
        // Compacts the undelivered part in place. Events naming the volume move to `flushed`, the
        // others slide down in their order, and entries before pendingRead are already delivered
        // and left alone.
        std::size_t keep = m.pendingRead;
        for (std::size_t i = m.pendingRead; i < m.pending.size(); ++i) {
            const TriggerEvent& e = m.pending[i];
            if (e.a == id || e.b == id)
                flushed->push_back(e);
            else
                m.pending[keep++] = e;
        }
        m.pending.resize(keep);
    }
    if (v->desc.enabled) {
        // Taken out of the grid first, so the wake search looks only at the volumes that remain.
        m.grid.remove(slot);
        if (!v->desc.trigger) m.wakeTouching(v->aabb);
    }
    // While the id is still valid, since detachVolume takes the id.
    if (v->body >= 0) detachVolume(id);
    v->dirty = false; // a stale entry in the dirty list is skipped
    m.volumes.release(id);
}

bool PhysicsWorld::valid(VolumeId id) const {
    return impl_->find(id) != nullptr;
}

VolumeDesc PhysicsWorld::desc(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    return v ? v->desc : VolumeDesc{};
}

std::uint64_t PhysicsWorld::user(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    return v ? v->desc.user : 0;
}

ObjectPose PhysicsWorld::pose(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    return v ? v->pose : ObjectPose{};
}

WorldShape PhysicsWorld::shape(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    return v ? v->shape : WorldShape{};
}

Aabb PhysicsWorld::bounds(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    return v ? v->aabb : Aabb{};
}

BodyId PhysicsWorld::bodyOf(VolumeId id) const {
    const VolumeSlot* v = impl_->find(id);
    if (!v || v->body < 0) return {};
    return impl_->bodies.idOf(std::uint32_t(v->body));
}

std::vector<VolumeId> PhysicsWorld::partners(VolumeId id) const {
    std::vector<VolumeId> out;
    const VolumeSlot* v = impl_->find(id);
    if (!v) return out;
    for (std::uint32_t p : v->partners)
        out.push_back(impl_->idOf(p));
    return out;
}

void PhysicsWorld::setEnabled(VolumeId id, bool enabled) {
    const VolumeSlot* v = impl_->find(id);
    if (!v || v->desc.enabled == enabled) return;
    // A changed copy goes through setDesc, so the grid, the pairs, sleeping bodies and the body's
    // mass are handled in one place.
    VolumeDesc d = v->desc;
    d.enabled = enabled;
    setDesc(id, d);
}

void PhysicsWorld::setDesc(VolumeId id, const VolumeDesc& desc) {
    Impl& m = *impl_;
    VolumeSlot* v = m.find(id);
    if (!v) return;
    std::uint32_t slot = id.index;
    // The old description and box are kept because the cases below depend on what changed, and
    // sleepers may have rested on the old shape.
    VolumeDesc old = v->desc;
    Aabb oldBox = v->aabb;
    v->desc = desc;
    v->desc.layer = std::clamp(desc.layer, 0, 31);
    bool shapeChanged = !sameShape(old, desc);
    if (shapeChanged) m.refreshShape(slot);
    bool solidChanged = old.trigger != desc.trigger;

    if (old.enabled && !desc.enabled) {
        // v->desc is already replaced, so these exits carry the new description's user value.
        m.dropAllPairs(slot);
        m.grid.remove(slot);
        // Judged by the old trigger flag: what matters is whether the volume was solid until now.
        if (!old.trigger) m.wakeTouching(oldBox);
    } else if (!old.enabled && desc.enabled) {
        m.grid.insert(slot, v->aabb);
        m.markDirty(slot);
        if (!desc.trigger) m.wakeTouching(v->aabb);
    } else if (desc.enabled) {
        if (shapeChanged) m.grid.update(slot, v->aabb);
        // The layer is compared after clamping, so passing 40 again for a volume stored on layer
        // 31 is no change. Friction, restitution and the user value need no new pair search.
        if (shapeChanged || solidChanged || old.layer != v->desc.layer || old.group != desc.group)
            m.markDirty(slot);
        // The merged box covers bodies that touched the old shape as well as those the new one
        // reaches. A switch between solid and trigger counts in either direction, as support may
        // vanish or appear.
        if ((shapeChanged && !desc.trigger) || solidChanged) m.wakeTouching(oldBox.merged(v->aabb));
    }
    // Only solid volumes shape the body's inertia, so a change of shape, trigger flag or enabled
    // state means working it out again.
    if (v->body >= 0 && (shapeChanged || solidChanged || old.enabled != desc.enabled))
        m.updateMass(std::uint32_t(v->body));
}

void PhysicsWorld::setPose(VolumeId id, const ObjectPose& pose) {
    Impl& m = *impl_;
    VolumeSlot* v = m.find(id);
    // An unchanged pose stops here, so an owner may push poses every frame without marking volumes
    // dirty or waking bodies.
    if (!v || v->pose == pose) return;
    std::uint32_t slot = id.index;
    Aabb oldBox = v->aabb;
    v->pose = pose;
    if (v->body >= 0) {
        const BodySlot& b = m.bodies[std::size_t(v->body)];
        Quat inv = glm::inverse(b.q);
        // Stores the pose in the body's frame, so the volume follows from its new place. With an
        // unrotated body at (1, 0, 0) and a pose at (3, 0, 0), the offset is (2, 0, 0).
        v->relPosition = inv * (pose.position - b.origin());
        v->relRotation = inv * pose.rotation;
    }
    m.refreshShape(slot);
    if (v->desc.enabled) {
        m.grid.update(slot, v->aabb);
        m.markDirty(slot);
        // Both boxes count: bodies that leaned on the old place must wake, and so must those now
        // touched.
        if (!v->desc.trigger) m.wakeTouching(oldBox.merged(v->aabb));
    }
}

// ---------------------------------------------------------------- world: trigger events

bool PhysicsWorld::popTriggerEvent(TriggerEvent& out) {
    Impl& m = *impl_;
    if (m.pendingRead >= m.pending.size()) return false;
    // Reading advances an index instead of erasing from the front; the queue is emptied once the
    // last event is out.
    out = m.pending[m.pendingRead++];
    if (m.pendingRead == m.pending.size()) {
        m.pending.clear();
        m.pendingRead = 0;
    }
    return true;
}

std::vector<TriggerEvent> PhysicsWorld::takeTriggerEvents() {
    Impl& m = *impl_;
    // Starts at pendingRead, so events already popped are not handed out twice.
    std::vector<TriggerEvent> out(m.pending.begin() + std::ptrdiff_t(m.pendingRead), m.pending.end());
    m.pending.clear();
    m.pendingRead = 0;
    return out;
}

std::size_t PhysicsWorld::pendingTriggerEvents() const {
    return impl_->pending.size() - impl_->pendingRead;
}

// ---------------------------------------------------------------- world: queries

namespace {

// Hands `found` each volume the shape overlaps, in slot order (or any order, for a caller
// that only asks whether there is one), until it returns true; whether one did.
template <class F>
bool findOverlaps(const PhysicsWorld::Impl& m, const WorldShape& shape, std::uint32_t mask,
                  QueryTriggers triggers, F&& found, bool inOrder = true) {
    // `found` must not start another query, as the candidates sit in the shared scratch list this
    // loop walks. Disabled volumes need no test, since they are not in the grid.
    Aabb box = eng::bounds(shape);
    if (inOrder)
        m.grid.query(box, m.scratch);
    else
        m.grid.queryAny(box, m.scratch);
    for (std::uint32_t c : m.scratch) {
        const VolumeSlot& v = m.volumes[c];
        // Bit n of the mask admits layer n; mask 5 admits layers 0 and 2. The shift is in range
        // because stored layers are clamped to 0 to 31.
        if (!((mask >> v.desc.layer) & 1u)) continue;
        if (triggers == QueryTriggers::Ignore && v.desc.trigger) continue;
        if (box.overlaps(v.aabb) && overlaps(shape, v.shape) && found(c)) return true;
    }
    return false;
}

} // namespace

void PhysicsWorld::overlapShape(const WorldShape& shape, std::uint32_t mask, std::vector<VolumeId>& out,
                                QueryTriggers triggers) const {
    out.clear();
    findOverlaps(*impl_, shape, mask, triggers, [&](std::uint32_t c) {
        out.push_back(impl_->idOf(c));
        // Returning false keeps the search going, so all overlaps are collected.
        return false;
    });
}

bool PhysicsWorld::checkShape(const WorldShape& shape, std::uint32_t mask, QueryTriggers triggers) const {
    // Whether any does: the same in any order.
    return findOverlaps(
        *impl_, shape, mask, triggers, [](std::uint32_t) { return true; }, false);
}

bool PhysicsWorld::checkBox(Vec3 center, Vec3 half, std::uint32_t mask, QueryTriggers t) const {
    return checkShape(WorldShape::box(center, glm::abs(half)), mask, t);
}

bool PhysicsWorld::checkOrientedBox(Vec3 center, Vec3 half, Quat rotation, std::uint32_t mask,
                                    QueryTriggers t) const {
    // Normalized because a quaternion that is not of unit length would not be a pure rotation.
    // Negative half extents are accepted through abs.
    return checkShape(WorldShape::box(center, glm::abs(half), glm::normalize(rotation)), mask, t);
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, std::uint32_t mask, QueryTriggers t) const {
    return checkShape(WorldShape::sphere(center, std::abs(radius)), mask, t);
}

std::vector<VolumeId> PhysicsWorld::overlapBox(Vec3 center, Vec3 half, std::uint32_t mask,
                                               QueryTriggers t) const {
    std::vector<VolumeId> out;
    overlapShape(WorldShape::box(center, glm::abs(half)), mask, out, t);
    return out;
}

std::vector<VolumeId> PhysicsWorld::overlapOrientedBox(Vec3 center, Vec3 half, Quat rotation,
                                                       std::uint32_t mask, QueryTriggers t) const {
    std::vector<VolumeId> out;
    overlapShape(WorldShape::box(center, glm::abs(half), glm::normalize(rotation)), mask, out, t);
    return out;
}

std::vector<VolumeId> PhysicsWorld::overlapSphere(Vec3 center, float radius, std::uint32_t mask,
                                                  QueryTriggers t) const {
    std::vector<VolumeId> out;
    overlapShape(WorldShape::sphere(center, std::abs(radius)), mask, out, t);
    return out;
}

// ---------------------------------------------------------------- world: the mover

MoveResult PhysicsWorld::moveCharacter(VolumeId id, Vec3 displacement, const MoverSettings& settings) {
    Impl& m = *impl_;
    MoveResult result;
    VolumeSlot* self = m.find(id);
    if (!self) return result;
    // Set before the early returns, so a disabled mover or a broken displacement reports the
    // current position. A stale id reports the zero default.
    result.position = self->pose.position;
    if (!self->desc.enabled) return result;
    if (!isFinite(displacement)) {
        log::error("Physics: the character mover was given a broken displacement");
        return result;
    }
    std::uint32_t slot = id.index;
    // A working copy: the volume itself, its grid entry and its pairs stay as they were until the
    // final pose is applied.
    WorldShape shape = self->shape;
    float thickness;
    switch (shape.kind) {
    case ShapeKind::Box:
        // The smallest half extent, the box's counterpart of a radius.
        thickness = std::min({shape.half.x, shape.half.y, shape.half.z});
        break;
    default:
        thickness = shape.radius;
        break;
    }
    // Short sub-moves, each followed by pushing out of what it reached, so a move never
    // passes through a volume thinner than the mover and slides along walls.
    float length = glm::length(displacement);
    // The floor keeps the division below valid for a mover with no thickness.
    float piece = std::max(0.5f * thickness, 1e-3f);
    // Clamped while still a float: a huge move would not fit an int.
    int pieces = static_cast<int>(std::clamp(std::ceil(length / piece), 1.0f, 64.0f));
    Vec3 sub = displacement / float(pieces);
    // A surface is climbable when the upward part of its normal is at least this; a limit of 45
    // degrees gives about 0.707.
    float cosSlope = dmath::cos(std::clamp(settings.slopeLimit, 0.0f, 90.0f) * kDegToRad);
    constexpr float kTolerance = 1e-4f;
    Vec3 start = shape.center;
    Manifold man;
    for (int p = 0; p < pieces; ++p) {
        shape.center += sub;
        // Pushing out of one volume may push into another, so the grid is asked again from the new
        // place, up to four times or until nothing pushes.
        for (int iter = 0; iter < 4; ++iter) {
            Aabb box = eng::bounds(shape);
            m.grid.query(box, m.scratch);
            bool pushed = false;
            for (std::uint32_t c : m.scratch) {
                if (c == slot) continue;
                const VolumeSlot& o = m.volumes[c];
                if (o.desc.trigger || !o.desc.enabled) continue;
                if (self->desc.group != 0 && o.desc.group == self->desc.group) continue;
                if (self->body >= 0 && o.body == self->body) continue;
                if (!m.layersCollide(self->desc.layer, o.desc.layer)) continue;
                if (!box.overlaps(o.aabb)) continue;
                // The callback runs while the scratch list is being walked, so it must not call an
                // overlap query or the mover.
                if (settings.ignore && settings.ignore(m.idOf(c), o.desc.user)) continue;
                if (!collide(shape, o.shape, 0.0f, man)) continue;
                float deepest = 0;
                for (int i = 0; i < man.count; ++i)
                    deepest = std::min(deepest, man.points[i].separation);
                float depth = -deepest;
                // Leftover overlap this small counts as resting, so rounding does not keep the
                // loop pushing; such a contact sets no flag either.
                if (depth <= kTolerance) continue;
                Vec3 n = -man.normal; // out of the obstacle
                Vec3 push;
                Vec3 flat(n.x, 0, n.z);
                float flatLength = glm::length(flat);
                // The second test keeps the division sound when the slope limit is near 90 degrees
                // and cosSlope is close to 0.
                if (n.y >= cosSlope && n.y > 1e-3f) {
                    // Lifting by d moves the mover d * n.y along the normal, hence the division:
                    // depth 0.1 with n.y = 0.707 needs about 0.141. Going straight up leaves the
                    // horizontal position alone.
                    push = Vec3(0, depth / n.y, 0);
                    result.below = true;
                } else if (n.y < -0.7f || flatLength < 1e-3f) {
                    push = n * depth;
                    result.above = n.y < 0;
                    result.sides = n.y >= 0;
                } else {
                    // Too steep to climb: pushed straight back, never up the slope.
                    flat /= flatLength;
                    // The same reasoning sideways: with n = (0.8, 0.6, 0) and depth 0.1 the push
                    // is 0.1 / 0.8 = 0.125 along x.
                    push = flat * (depth / glm::dot(n, flat));
                    result.sides = true;
                }
                shape.center += push;
                // Later candidates in this pass are tested against the pushed position, not the
                // one the grid was asked about.
                box = eng::bounds(shape);
                pushed = true;
            }
            if (!pushed) break;
        }
    }
    Vec3 moved = shape.center - start;
    // Without net movement nothing is written back, so no volume is marked dirty and no body is
    // woken.
    if (moved == Vec3(0)) return result;
    ObjectPose pose = self->pose;
    // Rotation and scale stay the same, so the shape's shift is also the object's shift.
    pose.position += moved;
    result.position = pose.position;
    if (self->body >= 0) {
        const BodySlot& b = m.bodies[std::uint32_t(self->body)];
        // The whole body is moved, taking its other volumes along; setPose would only shift this
        // volume relative to the body.
        setBodyPose(m.bodies.idOf(std::uint32_t(self->body)), b.origin() + moved, b.q);
    } else {
        setPose(id, pose);
    }
    return result;
}

} // namespace eng
