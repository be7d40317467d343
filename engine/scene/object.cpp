/*
 * Keeps a tree of transforms whose world poses are worked out on demand, and passes an object's
 * changes on to its components and scene. A setter writes a local value and marks the transform
 * and its descendants dirty; the next world read recomputes from the nearest clean ancestor down
 * and caches the result. Changes of parent, active state or component list are written here first
 * and then reported to the scene, which holds the root list. Destroyed transforms stay in their
 * sibling list until it is next tidied.
 */
#include "engine/scene/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"

namespace eng {

// ---- Transform -------------------------------------------------------------

void Transform::markDirty() {
    // A dirty transform always has dirty descendants, so stopping here is safe; for the
    // same reason the change count goes up at least once between two readings of the pose.
    if (dirty_) return;
    // Flag and count are set before the watchers run, so a watcher that reads this pose gets the
    // new one.
    dirty_ = true;
    ++changes_;
    if (owner_->watchers_) owner_->changed();
    for (Transform* c : children())
        c->markDirty();
}

void Transform::refresh() const {
    if (!dirty_) return;
    // Acts on a point from right to left: scale, rotation, translation. With scale 2, no rotation
    // and position (1,0,0), the local point (3,0,0) lands at (7,0,0).
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    if (parent_) {
        // The parent comes up to date first, so one read repairs the whole chain of dirty
        // ancestors, stopping at the first clean one.
        parent_->refresh();
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        // Multiplied per axis without regard to rotation, so for a rotated child of an unevenly
        // scaled parent it only approximates what world_ does.
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
    inverseDirty_ = true;
}

Vec3 Transform::position() const {
    refresh();
    return Vec3(world_[3]);
}

void Transform::setPosition(Vec3 world) {
    if (parent_) {
        // Undoes the parent's whole matrix: under a parent at (10,0,0) with scale 2, world
        // (14,0,0) becomes local (2,0,0).
        setLocalPosition(parent_->inverseTransformPoint(world));
    } else {
        setLocalPosition(world);
    }
}

// Writing the value a transform already has changes nothing, so it marks nothing: the cash place
// and other layouts set every child's pose each frame, and a moved mark costs a pose push per volume.
void Transform::setLocalPosition(Vec3 local) {
    if (local == localPosition_) return;
    localPosition_ = local;
    markDirty();
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

void Transform::setRotation(Quat world) {
    // World is parent times local, so the parent's inverse has to stand on the left; quaternion
    // products do not commute.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::setLocalRotation(Quat local) {
    // Normalised before comparing, because the stored value has unit length too. q and -q are the
    // same turn but compare unequal, so a flipped sign still marks the transform.
    local = glm::normalize(local);
    if (local == localRotation_) return;
    localRotation_ = local;
    markDirty();
}

void Transform::setLocalScale(Vec3 scale) {
    if (scale == localScale_) return;
    localScale_ = scale;
    markDirty();
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

// The reference is to the cache itself: a read after a later change overwrites it, so copy the
// matrix to keep a pose.
const Mat4& Transform::localToWorld() const {
    refresh();
    return world_;
}

const Mat4& Transform::worldToLocal() const {
    // Children placed in world space ask their parent for this over and over; keep it.
    refresh();
    if (inverseDirty_) {
        inverse_ = glm::inverse(world_);
        inverseDirty_ = false;
    }
    return inverse_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocal() * Vec4(world, 1));
}

void Transform::lookAt(Vec3 worldTarget, Vec3 up) {
    Vec3 d = worldTarget - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
    // was.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, up));
}

std::vector<Transform*>& Transform::siblingList() const {
    // Tidied first, so that searching and inserting see only live entries.
    if (parent_) {
        parent_->children();
        return parent_->children_;
    }
    Scene& scene = owner_->scene();
    scene.roots();
    return scene.roots_;
}

void Transform::detachFromParent() {
    // Erased while parent_ is still set, since siblingList() picks the list by it.
    std::erase(siblingList(), this);
    parent_ = nullptr;
}

void Transform::detachDestroyed() {
    Scene& scene = owner_->scene();
    gone_ = true;
    if (!parent_) {
        scene.staleRoots_ = true;
    } else if (!parent_->staleChildren_) {
        // The flag queues each parent once: a thousand children destroyed in a row add one entry,
        // and one pass drops them all.
        parent_->staleChildren_ = true;
        scene.staleChildLists_.push_back(parent_);
    }
    parent_ = nullptr;
}

void Transform::dropDestroyedChildren() const {
    // Only a destroyed object leaves its entry behind, and it never comes back.
    std::erase_if(children_, [](const Transform* c) { return c->gone_; });
    staleChildren_ = false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (owner_->destroyed_ || (parent && parent->owner_->destroyed_)) {
        log::error("setParent: '" + owner_->name() + "' or its new parent is destroyed");
        return;
    }
    // A cycle would make the upward walks in refresh(), root() and isChildOf() run forever.
    if (parent && (parent == this || parent->isChildOf(*this))) {
        log::error("setParent: '" + owner_->name() + "' cannot become a child of its own descendant");
        return;
    }
    if (parent && &parent->object().scene() != &owner_->scene()) {
        log::error("setParent: '" + owner_->name() + "' and its new parent live in different scenes");
        return;
    }
    // Read before the move: once parent_ changes, a refresh would work these out from the new
    // parent.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    detachFromParent();
    parent_ = parent;
    (parent ? parent->children_ : owner_->scene().roots_).push_back(this);
    owner_->scene().reshapedTree(*owner_);
    if (keepWorldPose && parent) {
        // Fields are written directly, so the one markDirty() below covers all three. A world
        // scale of 6 under a parent scale of 2 gives 3; an axis the parent flattens to 0 gets 0
        // instead of a division by zero.
        localPosition_ = parent->inverseTransformPoint(pos);
        localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * rot);
        Vec3 ps = parent->lossyScale();
        localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                           ps.z != 0 ? scale.z / ps.z : 0);
    } else if (keepWorldPose) {
        localPosition_ = pos;
        localRotation_ = rot;
        localScale_ = scale;
    }
    // Needed even when no local value changed, since the same values under another parent mean
    // another world pose.
    markDirty();
    owner_->scene().refreshActive(*owner_);
}

int Transform::siblingIndex() const {
    const auto& siblings = siblingList();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::setSiblingIndex(int index) {
    if (owner_->destroyed_) return;
    auto& siblings = siblingList();
    std::erase(siblings, this);
    // Clamped after the removal, so the index counts places among the other siblings. In A, B, C,
    // moving A to 2 gives B, C, A, and so does 9; a negative index puts it first.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    owner_->scene().reshapedTree(*owner_);
}

// Follows one name per round, taking the first child that bears it. An empty path gives this
// transform itself, and "a/" finds the same child as "a".
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children())
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// ---- Object ----------------------------------------------------------------

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    transform_.owner_ = this;
}

Object::~Object() = default;

Engine& Object::engine() const {
    return scene_->engine();
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::error("setLayer: layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    if (watchers_) changed();
}

void Object::changed() {
    // By index: a watcher may add a component (the list may grow, never shrink, here).
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i].get(); c->watches_ && !c->destroyed_) c->onObjectChanged();
}

void Object::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    scene_->refreshActive(*this);
}

Component& Object::attach(std::unique_ptr<Component> component) {
    // The reference is taken before the pointer is moved away. It stays valid as the list grows,
    // because the list holds pointers; object_ and type_ are set before the scene sees the
    // component.
    Component& c = *component;
    c.object_ = this;
    c.type_ = &c.componentType();
    components_.push_back(std::move(component));
    scene_->reshaped(c);
    scene_->attachComponent(*this, c);
    return c;
}

// ---- Component -------------------------------------------------------------

const ComponentType& Component::componentType() const {
    // A type not made through Cloneable: nothing is known, so it joins every walk.
    static const ComponentType unknown;
    return unknown;
}

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->engine();
}
const Time& Component::time() const {
    return object_->engine().time();
}

void Component::watchObject(bool watch) {
    // Repeated calls are ignored, so watchers_ counts each component once. Before the component is
    // attached the call has no effect.
    if (watch == watches_ || !object_) return;
    watches_ = watch;
    if (watch)
        ++object_->watchers_;
    else
        --object_->watchers_;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // The flag is kept in every case, but the scene hears of it only for an awoken component on an
    // active object.
    if (!object_ || !awoken_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        object_->scene().enableComponent(*this);
    } else {
        object_->scene().disableComponent(*this);
    }
}

} // namespace eng
