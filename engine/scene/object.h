#pragma once
// Scene objects: a name, a tag, a layer, active flags, a transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace eng {

class Object;

// Position, rotation and scale, local to the parent and in the world. World values
// are cached and recomputed when the transform or an ancestor changes.
class Transform {
public:
    Object& object() const { return *owner_; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 local);

    Quat rotation() const;
    void setRotation(Quat world);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat local);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }

    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    const Mat4& localToWorld() const;
    const Mat4& worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void lookAt(Vec3 worldTarget, Vec3 up = kUp);

    // Hierarchy. With keepWorldPose the object stays where it is in the world.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children().size()); }
    Transform& child(int index) const { return *children().at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const {
        if (staleChildren_) dropDestroyedChildren();
        return children_;
    }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // A descendant by a "a/b/c" path of names; nullptr if there is none.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    Transform& root();

    // Goes up whenever the world pose may have changed (this transform or an ancestor was
    // set, or the parent changed). Whoever keeps something worked out from the pose keeps
    // the count with it and works it out again only when the count differs.
    std::uint32_t changeCount() const { return changes_; }

private:
    friend class Object;
    friend class Scene;
    friend class Component;
    void markDirty();
    void refresh() const;
    std::vector<Transform*>& siblingList() const;
    void detachFromParent();
    // Leaves this transform's entry in its parent's list, marked stale, to be dropped in one
    // pass for all destroyed siblings: destroying many children of one parent stays linear.
    void detachDestroyed();
    void dropDestroyedChildren() const;

    Object* owner_ = nullptr;
    Transform* parent_ = nullptr;
    // Next to the parent: the physics step reads both for every volume.
    std::uint32_t changes_ = 0;
    mutable bool staleChildren_ = false; // children_ may still name destroyed objects
    bool gone_ = false;                  // destroyed, and left its parent's list (or the roots)
    mutable std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable bool dirty_ = true;
    mutable Mat4 world_{1};
    mutable Mat4 inverse_{1};
    mutable bool inverseDirty_ = true;
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
};

class Object : public Handled {
public:
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;
    bool isTemplate() const { return isTemplate_; }
    bool destroyed() const { return destroyed_; }
    // Objects that survive loading another scene.
    void setKeepOnLoad(bool keep) { keepOnLoad_ = keep; }
    bool keepOnLoad() const { return keepOnLoad_; }

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component) { return attach(std::move(component)); }

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (T* t = ch->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o;
             o = o->transform_.parent() ? &o->transform_.parent()->object() : nullptr)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    Object(Scene& scene, std::string name);
    void changed(); // tells the watching components
    Component& attach(std::unique_ptr<Component> component);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get()); t && !c->destroyed()) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->object().collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool keepOnLoad_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    std::uint16_t watchers_ = 0; // components that hear onObjectChanged
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
    return object_->transform();
}

} // namespace eng
