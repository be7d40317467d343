#pragma once
// Components live on scene objects and receive the engine's notifications.
// Behaviours are components written by the game.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/scene/ref.h"

namespace eng {

class Object;
class Transform;
class Scene;
class Engine;
class Volume; // defined by the physics module, which delivers the trigger notifications
struct Time;

// The frame notifications the scene walks every frame or physics step. A component joins
// a walk only when its type overrides the notification, so the frame costs nothing for
// the many components that never do anything there.
enum class FrameWalk : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr int kWalkCount = 3;

// What the scene knows about a component's concrete type without asking RTTI: which
// walks it joins, and an identity (the address) for finding a kind fast. Cloneable fills
// it in at compile time; a type that is not made through Cloneable joins every walk.
struct ComponentType {
    std::uint8_t walks = 0xff; // bit i: joins FrameWalk i
    // Goes up whenever a component of the type may have come, gone or moved in the scene
    // order of some scene, so that Scene::findAll can keep its answer for the type.
    mutable std::uint64_t shape = 0;
    bool joins(FrameWalk w) const { return (walks >> static_cast<int>(w)) & 1u; }
};

class Component : public Handled {
public:
    Component() = default;
    Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& object() const { return *object_; }
    // Inline, in object.h (which every user of a transform includes): components reach their
    // transform all through the frame.
    inline Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Notifications, in the order the engine gives them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Volume& /*other*/) {}
    virtual void onTriggerExit(Volume& /*other*/) {}
    // The object's world pose, its parent or its layer may have changed (heard only after
    // watchObject(true)). A transform tells once between two readings of its pose, however
    // often it is set, so someone who keeps a copy of the pose hears every change that
    // matters to it without looking every step.
    virtual void onObjectChanged() {}

    // A copy of this component for a clone of its object; see Cloneable.
    virtual std::unique_ptr<Component> cloneComponent() const = 0;
    // The concrete type's description; see Cloneable.
    virtual const ComponentType& componentType() const;
    // Cached on attach, so the scene and finders read it without a virtual call.
    const ComponentType& cachedType() const { return type_ ? *type_ : componentType(); }

protected:
    void watchObject(bool watch);

private:
    friend class Scene;
    friend class Object;
    const ComponentType* type_ = nullptr;
    std::uint32_t walkSlot_[kWalkCount] = {0, 0, 0};
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // between onEnable and onDisable
    bool destroyed_ = false;
    bool startQueued_ = false;
    bool watches_ = false; // hears onObjectChanged
};

namespace detail {

// True unless `&T::name` names the base Component's own member: an override anywhere
// between T and Component, or one the type hides from view, counts as overriding.
#define SCRAP_OVERRIDES(T, name)                                                                             \
    (!requires { requires std::is_same_v<decltype(&T::name), decltype(&Component::name)>; })

template <class T> constexpr std::uint8_t walksOf() {
    std::uint8_t walks = 0;
    if (SCRAP_OVERRIDES(T, fixedUpdate)) walks |= 1u << static_cast<int>(FrameWalk::FixedUpdate);
    if (SCRAP_OVERRIDES(T, update)) walks |= 1u << static_cast<int>(FrameWalk::Update);
    if (SCRAP_OVERRIDES(T, lateUpdate)) walks |= 1u << static_cast<int>(FrameWalk::LateUpdate);
    return walks;
}
#undef SCRAP_OVERRIDES

// One description per concrete type; not const, so no two types ever share an address.
template <class T> inline ComponentType componentTypeOf{walksOf<T>()};

} // namespace detail

// Gives a component type its clone: `class Truck : public Cloneable<Truck, Behaviour>`.
// It also tells the scene, at compile time, which frame notifications Derived overrides.
template <class Derived, class Base = Component> class Cloneable : public Base {
public:
    using Base::Base;
    using ClonedType = Derived;
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const ComponentType& componentType() const override { return detail::componentTypeOf<Derived>; }
};

// `dynamic_cast<T*>(c)` for components. A final type made through Cloneable is recognised by
// its description alone, which is what keeps finding a kind cheap on the frame's paths.
template <class T> T* componentCast(Component* c) {
    if constexpr (std::is_final_v<T> && requires { requires std::is_same_v<typename T::ClonedType, T>; }) {
        return c && &c->cachedType() == &detail::componentTypeOf<T> ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
template <class T> const T* componentCast(const Component* c) {
    return componentCast<T>(const_cast<Component*>(c));
}

// The game's behaviours derive from this (through Cloneable).
class Behaviour : public Component {};

} // namespace eng
