#pragma once
// The live scene: owns every object, runs the lifecycle, clones templates and removes
// destroyed objects at the end of the frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/inline_fn.h"
#include "engine/scene/object.h"

namespace eng {

class Engine;

namespace detail {
template <class T> inline constexpr char findKey = 0; // its address names T in Scene::findAll's answers
} // namespace detail

// Told about changes that services (routines, tweens, physics) must react to at once.
class SceneListener {
public:
    virtual ~SceneListener() = default;
    // The object just stopped being active in the hierarchy (it or an ancestor was deactivated).
    virtual void onObjectDeactivated(Object& /*object*/) {}
    // The component is about to be freed; its handles are still valid during the call.
    virtual void onComponentDestroyed(Component& /*component*/) {}
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    Object& createObject(std::string name, Transform* parent = nullptr);
    // The root of a template: an object outside the live scene, never active, only cloned.
    Object& createTemplate(std::string name);
    // A copy of the whole tree with its components. Handles inside the original that
    // point into the original are redirected into the copy; others are kept.
    Object& instantiate(const Object& original, Transform* parent = nullptr);
    Object& instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

    // Removal happens at the end of the frame, or once `delaySeconds` of game time have passed.
    void destroy(Object& object, float delaySeconds = 0);
    void destroy(Component& component);

    // Every component of the kind on an active object, in scene order. The game asks for the
    // same kinds every frame while the scene's shape seldom changes, so the answer is kept
    // until an object or component comes, goes, (de)activates or moves in the hierarchy.
    template <class T> std::vector<T*> findAll() const {
        // A kind made through Cloneable counts its own changes; any other follows every change.
        const std::uint64_t* kindShape = nullptr;
        if constexpr (std::is_final_v<T> && requires { requires std::is_same_v<typename T::ClonedType, T>; })
            kindShape = &detail::componentTypeOf<T>.shape;
        const std::vector<void*>& items =
            found(&detail::findKey<T>, kindShape, [](Component* c) -> void* { return componentCast<T>(c); });
        std::vector<T*> out;
        out.reserve(items.size());
        for (void* t : items)
            out.push_back(static_cast<T*>(t));
        return out;
    }
    template <class T> T* findFirst() const {
        T* found = nullptr;
        forEachActive([&](Object& o) {
            if (!found) found = o.getComponent<T>();
        });
        return found;
    }
    // First active object with this name, in scene order.
    Object* find(std::string_view name) const;
    const std::vector<Transform*>& roots() const {
        if (staleRoots_) dropDestroyedRoots();
        return roots_;
    }
    std::size_t objectCount() const { return objects_.size(); }

    void addListener(SceneListener* listener) { listeners_.push_back(listener); }
    void removeListener(SceneListener* listener);

    // While loading, objects and components wait; `finishLoading` then creates and
    // enables them object by object in scene order.
    void beginLoading();
    void finishLoading();
    // Drops everything made since beginLoading, except the given roots.
    void finishLoadingDiscarded(const std::vector<Transform*>& keep);
    bool loading() const { return loading_; }

    // Frame steps, called by the engine.
    void runPendingStarts();
    void fixedUpdateAll();
    void updateAll();
    void lateUpdateAll();
    void processDestroys(double gameTime);
    void unloadAll(bool keepSurvivors);
    std::size_t liveComponentCount() const { return liveCount_; }

private:
    friend class Object;
    friend class Component;
    friend class Transform;

    void attachComponent(Object& object, Component& component);
    void activateTree(Object& object);
    void deactivateTree(Object& object);
    // With `subtree`, also the descendants that already match their own parent.
    void refreshActive(Object& object, bool subtree = true);
    // Puts the object's children, as they are now, on top of childWalk_ and says where they
    // begin: a notification may change the list while they are walked, and the walks of
    // nested calls stack up above. The walker drops them again (resize to the start).
    std::size_t keepChildren(const Object& object);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void awakeComponent(Component& c);
    void queueStart(Component& c);
    template <class F> void walk(FrameWalk which, const char* what, F&& notify);
    // Closes the holes of the walk lists; unless `always`, only where holes are half of it.
    void compactWalks(bool always);
    void destroyNow(Object& object);
    void dropDestroyedRoots() const;
    void sweep();
    void destroyComponentNow(Component& c);
    void collectTree(Object& object, std::vector<Object*>& out) const;
    void forEachActive(FnRef<void(Object&)> fn) const;
    // findAll's kept answer for the kind `key`, as `cast` picks it out (the component as a
    // pointer to the kind, or null), worked out again when the kind's shape count (or the
    // scene's, without one) has moved since.
    const std::vector<void*>& found(const void* key, const std::uint64_t* kindShape,
                                    void* (*cast)(Component*)) const;
    Object& newObject(std::string name);
    Object& cloneTree(const Object& original, Transform* parent);
    // A fresh copy becomes part of a template, waits for the load, or wakes up now.
    Object& settleClone(Object& root);

    Engine& engine_;
    std::vector<std::unique_ptr<Object>> objects_;
    // May still name objects destroyed since (see Transform::children_); tidied on reading.
    mutable std::vector<Transform*> roots_;
    mutable bool staleRoots_ = false;
    // Children lists that may still name destroyed objects; tidied before those are freed.
    std::vector<Transform*> staleChildLists_;
    // Set when objects were destroyed and wait to be freed.
    bool sweepOwed_ = false;
    // The components in each frame walk, in the order they were enabled. A disabled one
    // leaves a hole (null), so a walk can go on while components come and go.
    struct WalkList {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };
    WalkList walks_[kWalkCount];
    std::size_t liveCount_ = 0;
    int iterating_ = 0;
    // The trees being destroyed, shared by nested destroys (each works above its own start).
    std::vector<Object*> doomed_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct Timed {
        double at;
        Ref<Object> object;
    };
    std::vector<Timed> timedDestroys_;
    std::vector<SceneListener*> listeners_;
    bool loading_ = false;
    std::vector<Ref<Object>> loadedObjects_;
    std::vector<Transform*> childWalk_; // see keepChildren
    // Goes up whenever what findAll answers may change, and so do the counts of the kinds
    // concerned (ComponentType::shape).
    mutable std::uint64_t shape_ = 0;
    void reshaped() const { ++shape_; }
    void reshaped(const Component& c) const {
        ++shape_;
        ++c.cachedType().shape;
    }
    // The object's own components, or those of its whole tree.
    void reshaped(const Object& o) const;
    void reshapedTree(const Object& o) const;
    struct Found {
        bool known = false;
        std::uint64_t shape = 0;
        std::vector<void*> items; // T*, for the kind this entry belongs to
    };
    mutable std::unordered_map<const void*, Found> found_;
};

} // namespace eng
