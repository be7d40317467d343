/*
 * Owns a scene's objects and drives their components through awake, enable, start, the per-frame
 * walks, disable and destroy. New objects and clones pass through refreshActive, which wakes or
 * sleeps whole subtrees. Between beginLoading and finishLoading that step is held back, so
 * components wake once the load is complete. Enabled components join per-walk lists and wait in a
 * start queue, and a walk skips them until runPendingStarts has started them. Requests to destroy
 * are queued, processDestroys carries them out, and the memory of destroyed objects is released in
 * sweep. Shape counters, raised when the set of active objects or components may have changed,
 * tell cached searches when to rebuild.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
// Every notification runs guarded: a fault in one behaviour (an empty handle, say) is
// logged and the frame goes on.
template <class F> void guarded(Component& c, const char* what, F&& f) {
    // Only exceptions derived from std::exception are caught; anything else thrown passes on to
    // the caller.
    try {
        f();
    } catch (const std::exception& e) {
        log::error(std::string(what) + " of a component on '" + c.object().name() + "' failed: " + e.what());
    }
}
} // namespace

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() {
    // Unloading here, rather than leaving it to the members' own destructors, lets onDisable,
    // onDestroy and the listeners run while the lists they rely on still exist.
    unloadAll(false);
}

void Scene::removeListener(SceneListener* listener) {
    std::erase(listeners_, listener);
}

Object& Scene::newObject(std::string name) {
    auto obj = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& o = *obj;
    // The handle is given before the object is reachable from any list. The returned reference
    // survives growth of objects_, since the vector moves the owning pointers and not the objects.
    o.handle_ = detail::HandleTable::instance().allocate(&o);
    objects_.push_back(std::move(obj));
    reshaped();
    return o;
}

Object& Scene::createObject(std::string name, Transform* parent) {
    if (parent && parent->object().destroyed_) {
        log::error("createObject: the parent of '" + name + "' is destroyed; it is made a root");
        parent = nullptr;
    }
    Object& o = newObject(std::move(name));
    o.transform_.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(&o.transform_);
    // A child of a template is itself a template, and refreshActive leaves those alone, so
    // building up a template wakes nothing.
    if (parent) o.isTemplate_ = parent->object().isTemplate_;
    if (loading_) {
        loadedObjects_.push_back(Ref<Object>(o));
    } else {
        refreshActive(o);
    }
    return o;
}

// Unlike createObject, this neither refreshes the object nor puts it on the load list, so the
// template stays inactive.
Object& Scene::createTemplate(std::string name) {
    Object& o = newObject(std::move(name));
    o.isTemplate_ = true;
    roots_.push_back(&o.transform_);
    return o;
}

// Appends the object before its descendants, depth first. cloneTree counts on index 0 being the
// root, and destroyNow on parents coming before children.
void Scene::collectTree(Object& object, std::vector<Object*>& out) const {
    out.push_back(&object);
    for (Transform* c : object.transform_.children())
        collectTree(c->object(), out);
}

// Copies a tree without waking it; settleClone must follow to activate it or mark it as a
// template. It takes two passes because a component may refer to another that is copied later: the
// table from old handles to new ones has to be whole before the first component is copied.
Object& Scene::cloneTree(const Object& original, Transform* parent) {
    if (parent && parent->object().destroyed_) {
        log::error("instantiate: the parent for a copy of '" + original.name_ +
                   "' is destroyed; it is made a root");
        parent = nullptr;
    }
    // Pass 1: copy the objects and give every future component its slot, so that the
    // map from original handles to copies is complete before any component is copied.
    std::vector<Object*> sources;
    collectTree(const_cast<Object&>(original), sources);
    detail::RemapTable remap;
    std::vector<Object*> copies;
    std::vector<std::vector<detail::HandleId>> componentIds(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const Object& src = *sources[i];
        // The template mark is not copied, so a copy of a template becomes an ordinary object
        // unless settleClone finds it under a template parent.
        Object& dst = newObject(src.name_);
        dst.tag_ = src.tag_;
        dst.layer_ = src.layer_;
        dst.activeSelf_ = src.activeSelf_;
        dst.transform_.localPosition_ = src.transform_.localPosition_;
        dst.transform_.localRotation_ = src.transform_.localRotation_;
        dst.transform_.localScale_ = src.transform_.localScale_;
        remap[src.handle_.index] = dst.handle_;
        copies.push_back(&dst);
        for (auto& c : src.components_) {
            if (c->destroyed()) continue;
            // The slot is reserved with no component behind it yet; pass 2 binds it once the copy
            // exists.
            detail::HandleId id = detail::HandleTable::instance().allocate(nullptr);
            remap[c->handle_.index] = id;
            componentIds[i].push_back(id);
        }
    }
    // Hierarchy of the copies, in the same child order.
    std::unordered_map<const Object*, size_t> indexOf;
    for (size_t i = 0; i < sources.size(); ++i)
        indexOf[sources[i]] = i;
    for (size_t i = 0; i < sources.size(); ++i) {
        Transform* dstParent = parent;
        // Looking up by index is safe from a miss: every source but the first was reached through
        // its parent's child list, so that parent is in the map. The first copy goes under the
        // requested parent instead.
        if (i != 0) dstParent = &copies[indexOf.at(&sources[i]->transform_.parent_->object())]->transform_;
        copies[i]->transform_.parent_ = dstParent;
        (dstParent ? dstParent->children_ : roots_).push_back(&copies[i]->transform_);
    }
    // Pass 2: copy the components with the remap active.
    const detail::RemapTable* previous = detail::activeRemap;
    // The previous table is put back on both ways out, so a clone made while another is being
    // copied does not disturb the outer one.
    detail::activeRemap = &remap;
    try {
        for (size_t i = 0; i < sources.size(); ++i) {
            size_t k = 0;
            for (auto& c : sources[i]->components_) {
                // This must skip the same components as pass 1, or k would drift from the reserved
                // ids. With A, a destroyed B and C there are two ids: A takes the first and C the
                // second.
                if (c->destroyed()) continue;
                std::unique_ptr<Component> copy = c->cloneComponent();
                copy->type_ = &copy->componentType();
                copy->handle_ = componentIds[i][k++];
                detail::HandleTable::instance().bind(copy->handle_, copy.get());
                copy->object_ = copies[i];
                copies[i]->components_.push_back(std::move(copy));
            }
        }
    } catch (...) {
        // A component that cannot be copied leaves no half-made copy behind.
        detail::activeRemap = previous;
        // Destroying the first copy takes the whole copied tree with it, as the hierarchy was
        // linked before pass 2. The loop after it covers the ids reserved for components that were
        // never reached. The exception then goes on to the caller.
        destroyNow(*copies[0]);
        for (const auto& ids : componentIds)
            for (detail::HandleId id : ids)
                detail::HandleTable::instance().release(id);
        sweep();
        throw;
    }
    detail::activeRemap = previous;
    return *copies[0];
}

Object& Scene::instantiate(const Object& original, Transform* parent) {
    return settleClone(cloneTree(original, parent));
}

Object& Scene::instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent) {
    // Placed before it wakes up, so its creation notifications see the final pose.
    Object& root = cloneTree(original, parent);
    root.transform_.setPosition(position);
    root.transform_.setRotation(rotation);
    return settleClone(root);
}

// Decides how a finished clone comes to life. Under a template parent the entire tree is marked as
// template and stays asleep. During a load only the root is listed, because activating it walks
// down to its children. Otherwise it is activated at once.
Object& Scene::settleClone(Object& root) {
    Transform* parent = root.transform_.parent_;
    if (parent && parent->object().isTemplate_) {
        std::vector<Object*> tree;
        collectTree(root, tree);
        for (Object* o : tree)
            o->isTemplate_ = true;
    } else if (loading_) {
        loadedObjects_.push_back(Ref<Object>(root));
    } else {
        refreshActive(root);
    }
    return root;
}

// Copies the children onto a stack shared by nested walks and returns where they begin, so
// notifications can change the real child list meanwhile. With two children on an empty stack,
// base is 0 and the caller's end is 2; a walk inside the first child pushes from 2 up and shrinks
// back to 2. Callers read by index, as the stack may reallocate, and must resize to base when
// done.
std::size_t Scene::keepChildren(const Object& object) {
    const std::size_t base = childWalk_.size();
    const std::vector<Transform*>& children = object.transform_.children();
    for (Transform* child : children)
        childWalk_.push_back(child);
    return base;
}

// Brings activeInHierarchy_ in line with the object's own switch and its parent's state. An object
// switched on under an inactive parent therefore stays inactive. Nothing is sent when the state
// already matches.
void Scene::refreshActive(Object& object, bool subtree) {
    if (object.isTemplate_ || object.destroyed_) return;
    Transform* p = object.transform_.parent_;
    bool shouldBe = object.activeSelf_ && (!p || p->object().activeInHierarchy_);
    if (shouldBe == object.activeInHierarchy_) {
        // Still the same here, but a re-parented subtree may differ below.
        if (!subtree) return;
        const std::size_t base = keepChildren(object), end = childWalk_.size();
        for (std::size_t i = base; i < end; ++i)
            refreshActive(childWalk_[i]->object());
        childWalk_.resize(base);
        return;
    }
    if (shouldBe) {
        activateTree(object);
    } else {
        deactivateTree(object);
    }
}

void Scene::activateTree(Object& object) {
    if (object.destroyed_ || !object.activeSelf_) return;
    Transform* p = object.transform_.parent_;
    if (p && !p->object().activeInHierarchy_) return;
    // Set before any notification, so that a component added from another's awake sees an active
    // object and is woken by attachComponent. The loop below then finds it awake and live and
    // passes over it.
    object.activeInHierarchy_ = true;
    reshaped(object);
    // Components added while waking others are handled when they attach.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) awakeComponent(c);
        if (!object.activeInHierarchy_) return; // a notification deactivated it again
        if (c.enabled_ && !c.live_ && !c.destroyed_) enableComponent(c);
        if (!object.activeInHierarchy_) return;
    }
    const std::size_t base = keepChildren(object), end = childWalk_.size();
    for (std::size_t i = base; i < end; ++i)
        if (childWalk_[i]->parent_ == &object.transform_) activateTree(childWalk_[i]->object());
    childWalk_.resize(base);
}

void Scene::deactivateTree(Object& object) {
    if (!object.activeInHierarchy_) return;
    // Cleared first, so a nested call for the same object returns at once and activateTree, if it
    // is still running on this object, sees the change and stops.
    object.activeInHierarchy_ = false;
    reshaped(object);
    // By index: a notification may add components to the object.
    for (size_t i = 0; i < object.components_.size(); ++i)
        if (Component& c = *object.components_[i]; c.live_) disableComponent(c);
    // By index: a listener may come or go during the call.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->onObjectDeactivated(object);
    const std::size_t base = keepChildren(object), end = childWalk_.size();
    for (std::size_t i = base; i < end; ++i)
        deactivateTree(childWalk_[i]->object());
    childWalk_.resize(base);
}

void Scene::awakeComponent(Component& c) {
    // Set before the call, so awake runs at most once, even if it throws or causes the object to
    // be activated again.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
}

void Scene::enableComponent(Component& c) {
    // live_ and the walk slots are in place before onEnable runs, so a component that gets
    // disabled from within its own onEnable is taken out properly.
    c.live_ = true;
    ++liveCount_;
    const ComponentType& type = c.cachedType();
    for (int w = 0; w < kWalkCount; ++w) {
        if (!type.joins(static_cast<FrameWalk>(w))) continue;
        // The slot records the component's position in the list, which lets disableComponent find
        // it without a search. Whatever moves entries must update it, as compactWalks does.
        c.walkSlot_[w] = static_cast<std::uint32_t>(walks_[w].items.size());
        walks_[w].items.push_back(&c);
    }
    if (!c.started_) queueStart(c);
    guarded(c, "onEnable", [&] { c.onEnable(); });
}

void Scene::disableComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    --liveCount_;
    const ComponentType& type = c.cachedType();
    for (int w = 0; w < kWalkCount; ++w) {
        if (!type.joins(static_cast<FrameWalk>(w))) continue;
        // Leaves a hole instead of erasing: erasing would shift the later components, making their
        // slots wrong and causing a running walk to skip one.
        walks_[w].items[c.walkSlot_[w]] = nullptr;
        ++walks_[w].holes;
    }
    guarded(c, "onDisable", [&] { c.onDisable(); });
    compactWalks(false);
}

void Scene::queueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    pendingStarts_.push_back(Ref<Component>(c));
}

void Scene::attachComponent(Object& object, Component& c) {
    // The handle is given even when waking is put off, so references to the component can be made
    // during a load or inside a template.
    c.handle_ = detail::HandleTable::instance().allocate(&c);
    if (loading_ || object.isTemplate_ || !object.activeInHierarchy_) return;
    awakeComponent(c);
    // Checked again after awake, which may have disabled or destroyed the component, deactivated
    // the object or already enabled the component by another route.
    if (c.enabled_ && object.activeInHierarchy_ && !c.destroyed_ && !c.live_) enableComponent(c);
}

void Scene::beginLoading() {
    loading_ = true;
}

void Scene::finishLoading() {
    loading_ = false;
    // The list is taken over before anything wakes, so the loop does not run over a vector that a
    // notification could change.
    auto loaded = std::move(loadedObjects_);
    loadedObjects_.clear();
    // Every object made in the load is on the list, parents before children: each is looked
    // at in its turn, so none needs its subtree looked at again.
    for (const Ref<Object>& r : loaded)
        if (Object* o = r.get()) refreshActive(*o, false);
}

// Abandons a load by destroying each root that is not in keep, so the caller must pass the roots
// that existed before. The doomed ones are gathered first because destroying them alters the root
// list.
void Scene::finishLoadingDiscarded(const std::vector<Transform*>& keep) {
    loading_ = false;
    loadedObjects_.clear();
    std::vector<Transform*> doomed;
    for (Transform* t : roots())
        if (std::find(keep.begin(), keep.end(), t) == keep.end()) doomed.push_back(t);
    for (Transform* t : doomed)
        destroyNow(t->object());
    sweep();
}

void Scene::runPendingStarts() {
    // Starts may create more objects whose starts are owed too.
    while (!pendingStarts_.empty()) {
        auto batch = std::move(pendingStarts_);
        pendingStarts_.clear();
        for (const Ref<Component>& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the checks, so a component disabled before its start can be queued
            // again by enableComponent.
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue; // started on its next enable
            // Set before the call, so a start that throws is logged and not tried again, and the
            // component still takes part in later walks.
            c->started_ = true;
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void Scene::compactWalks(bool always) {
    // Moving entries under a running walk would make it miss or repeat some. The count, rather
    // than a flag, covers walks nested in one another.
    if (iterating_ > 0) return;
    for (int w = 0; w < kWalkCount; ++w) {
        WalkList& list = walks_[w];
        // Only once holes are half of the list, so that disabling many stays linear.
        if (list.holes == 0 || (!always && list.holes * 2 < list.items.size())) continue;
        std::size_t kept = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->walkSlot_[w] = static_cast<std::uint32_t>(kept);
            list.items[kept++] = c;
        }
        list.items.resize(kept);
        list.holes = 0;
    }
}

template <class F> void Scene::walk(FrameWalk which, const char* what, F&& notify) {
    // By index and re-reading the size: components enabled during the walk join its end,
    // disabled ones leave a hole that is skipped.
    const std::vector<Component*>& items = walks_[static_cast<int>(which)].items;
    ++iterating_;
    for (size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        if (c && c->started_) guarded(*c, what, [&] { notify(*c); });
    }
    --iterating_;
    compactWalks(true);
}

void Scene::fixedUpdateAll() {
    walk(FrameWalk::FixedUpdate, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
}

void Scene::updateAll() {
    walk(FrameWalk::Update, "update", [](Component& c) { c.update(); });
}

void Scene::lateUpdateAll() {
    walk(FrameWalk::LateUpdate, "lateUpdate", [](Component& c) { c.lateUpdate(); });
}

void Scene::destroy(Object& object, float delaySeconds) {
    if (object.destroyed_) return;
    if (delaySeconds > 0) {
        // The due time is kept as a double, added to the precise clock. destroyQueued_ is not set
        // here, so an immediate destroy asked for in the meantime still goes through.
        timedDestroys_.push_back(
            {engine_.time().preciseTime + static_cast<double>(delaySeconds), Ref<Object>(object)});
        return;
    }
    if (object.destroyQueued_) return;
    object.destroyQueued_ = true;
    destroyQueue_.push_back(Ref<Object>(object));
}

void Scene::destroy(Component& component) {
    if (component.destroyed_) return;
    componentDestroyQueue_.push_back(Ref<Component>(component));
}

// onDisable comes before onDestroy, and onDestroy goes only to components that were woken.
// Listeners are told in either case. The component stays in its object's list, and its handle
// stays allocated; both are left to the caller.
void Scene::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.live_) disableComponent(c);
    // Set before the notifications, so a nested request to destroy the same component returns at
    // once.
    c.destroyed_ = true;
    reshaped(c);
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->onComponentDestroyed(c);
}

void Scene::destroyNow(Object& object) {
    if (object.destroyed_) return;
    // The tree goes into the shared list above `base`; a destroy nested in a notification
    // (a copy that fails, say) works above that and gives the space back.
    const std::size_t base = doomed_.size();
    collectTree(object, doomed_);
    const std::size_t end = doomed_.size();
    // Disable everything first (children see their parent still there), then destroy.
    if (object.activeInHierarchy_) deactivateTree(object);
    for (size_t k = base; k < end; ++k) {
        Object* o = doomed_[k];
        o->destroyed_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i)
            destroyComponentNow(*o->components_[i]);
    }
    object.transform_.detachDestroyed();
    reshaped();
    for (size_t k = base; k < end; ++k) {
        Object* o = doomed_[k];
        // Handles are released in a separate pass after all the notifications, so that during
        // onDestroy the handles of the tree's other members are still in place.
        for (auto& c : o->components_)
            detail::HandleTable::instance().release(c->handle_);
        detail::HandleTable::instance().release(o->handle_);
    }
    doomed_.resize(base);
    // The objects stay in objects_ until sweep, so pointers held by code further up the call stack
    // remain valid until then.
    sweepOwed_ = true;
}

void Scene::dropDestroyedRoots() const {
    std::erase_if(roots_, [](const Transform* t) { return t->gone_; });
    staleRoots_ = false;
}

void Scene::sweep() {
    if (!sweepOwed_) return;
    sweepOwed_ = false;
    // Lists still naming destroyed objects are tidied while those are still there to ask.
    for (Transform* t : staleChildLists_)
        if (t->staleChildren_) t->dropDestroyedChildren();
    staleChildLists_.clear();
    if (staleRoots_) dropDestroyedRoots();
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyed_; });
    reshaped();
}

// Carries out the queued destroys. Each round handles components before objects, while their
// owners still exist, and works on lists moved out of the queues so that notifications can add to
// those freely. An onDestroy that always queues another destroy would keep the loop from ending.
void Scene::processDestroys(double gameTime) {
    if (!timedDestroys_.empty()) {
        // In the order they were asked for; one pass, however many come due together.
        std::vector<Ref<Object>> due;
        std::erase_if(timedDestroys_, [&](const Timed& t) {
            if (!isDue(gameTime, t.at)) return false;
            due.push_back(t.object);
            return true;
        });
        for (const Ref<Object>& r : due)
            if (Object* o = r.get()) destroy(*o);
    }
    // onDestroy may queue more; keep going until nothing is owed.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (const Ref<Component>& r : comps) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            destroyComponentNow(*c);
            Object& owner = c->object();
            // The handle must be released before the erase below, which frees the component that
            // holds it.
            detail::HandleTable::instance().release(c->handle_);
            std::erase_if(owner.components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            reshaped();
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const Ref<Object>& r : objs)
            if (Object* o = r.get()) destroyNow(*o);
    }
    sweep();
}

void Scene::unloadAll(bool keepSurvivors) {
    std::vector<Transform*> doomed;
    // The keep mark is read on roots only, so a marked object beneath an unmarked root goes with
    // that root.
    for (Transform* t : roots())
        if (!keepSurvivors || !t->object().keepOnLoad_) doomed.push_back(t);
    for (Transform* t : doomed)
        destroyNow(t->object());
    sweep();
    pendingStarts_.clear();
    timedDestroys_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    compactWalks(true);
}

// Returns the first active object of that name in hierarchy order, or null. The walk cannot be cut
// short, so it visits the remaining objects even after a match.
Object* Scene::find(std::string_view name) const {
    Object* found = nullptr;
    forEachActive([&](Object& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// Caches a search under key together with the counter value it was made at. If it was filled at 7
// and the counter now reads 8, it is rebuilt; at 7 it is returned as it stands. kindShape narrows
// this to one type's counter, so changes to unrelated types cost nothing; null uses the scene-wide
// one. The returned list is the cache itself, and a later rebuild for the same key overwrites it.
const std::vector<void*>& Scene::found(const void* key, const std::uint64_t* kindShape,
                                       void* (*cast)(Component*)) const {
    const std::uint64_t shape = kindShape ? *kindShape : shape_;
    Found& f = found_[key];
    // known tells an entry never filled from one whose stamp merely happens to equal the counter.
    if (f.known && f.shape == shape) return f.items;
    f.items.clear();
    forEachActive([&](Object& o) {
        for (auto& c : o.components())
            if (void* t = cast(c.get()); t && !c->destroyed()) f.items.push_back(t);
    });
    f.shape = shape;
    f.known = true;
    return f.items;
}

// Raises the scene-wide counter and that of each component type on the object, so cached searches
// for those types are rebuilt and others stay valid.
void Scene::reshaped(const Object& o) const {
    ++shape_;
    for (const auto& c : o.components_)
        ++c->cachedType().shape;
}

void Scene::reshapedTree(const Object& o) const {
    reshaped(o);
    for (const Transform* c : o.transform_.children())
        reshapedTree(c->object());
}

// Visits parents before children and siblings in order, using its own stack instead of recursion.
// Pushing in reverse makes the first sibling pop first: roots A and B, with C and D under A, are
// visited as A, C, D, B. An inactive object is skipped along with everything beneath it.
void Scene::forEachActive(FnRef<void(Object&)> fn) const {
    const auto& roots = this->roots();
    std::vector<Transform*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        Object& o = t->object();
        if (!o.activeInHierarchy_) continue;
        fn(o);
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

} // namespace eng
