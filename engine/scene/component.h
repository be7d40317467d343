#pragma once
// Components live on scene objects and receive the engine's notifications.
// Behaviours are components written by the game.

#include <memory>

#include "engine/scene/ref.h"

namespace eng {

class Object;
class Transform;
class Scene;
class Engine;
class Volume; // defined by the physics module, which delivers the trigger notifications
struct Time;

class Component : public Handled {
public:
    Component() = default;
    Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& object() const { return *object_; }
    Transform& transform() const;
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

    // A copy of this component for a clone of its object; see Cloneable.
    virtual std::unique_ptr<Component> cloneComponent() const = 0;

private:
    friend class Scene;
    friend class Object;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // between onEnable and onDisable
    bool destroyed_ = false;
    bool startQueued_ = false;
    std::uint32_t liveIndex_ = 0;
};

// Gives a component type its clone: `class Truck : public Cloneable<Truck, Behaviour>`.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// The game's behaviours derive from this (through Cloneable).
class Behaviour : public Component {};

} // namespace eng
