#pragma once
// Handles to scene objects and components. A handle is an index into one table of
// slots plus the slot's generation; destroying the target bumps the generation, so
// every handle to it tests empty from then on, exactly like one that was never set.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/slot_pool.h"

namespace eng {

// Thrown when an empty handle is dereferenced. The engine catches it around every
// notification it delivers and logs it as an error.
class EmptyRefError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Handled;

namespace detail {

struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a live target
    bool operator==(const HandleId&) const = default;
};

class HandleTable {
public:
    // Inline: every handle that is followed comes through here, many times a frame.
    static HandleTable& instance() {
        static HandleTable table;
        return table;
    }
    HandleId allocate(Handled* target);
    void bind(HandleId id, Handled* target);
    void release(HandleId id);
    Handled* resolve(HandleId id) const {
        Handled* const* target = slots_.get(id);
        return target ? *target : nullptr;
    }

private:
    HandleTable();
    SlotPool<Handled*, HandleId> slots_; // slot 0 is never handed out: index 0 means "no target"
};

// While a template is cloned, handles that are copied and point into the template are
// redirected to the matching clone. See Scene::instantiate.
using RemapTable = std::unordered_map<std::uint32_t, HandleId>;
extern thread_local const RemapTable* activeRemap;

inline HandleId remapped(HandleId id) {
    if (activeRemap && id.generation != 0) {
        auto it = activeRemap->find(id.index);
        if (it != activeRemap->end()) return it->second;
    }
    return id;
}

} // namespace detail

// Base of everything a handle can point to.
class Handled {
public:
    Handled() = default;
    Handled(const Handled&) {} // a copy is a new target; the owner gives it its own slot
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() = default;
    detail::HandleId handleId() const { return handle_; }

protected:
    friend class Scene;
    friend class Object;
    detail::HandleId handle_;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : id_(target ? target->handleId() : detail::HandleId{}) {}
    Ref(const T& target) : id_(target.handleId()) {}
    Ref(const Ref& other) : id_(detail::remapped(other.id_)) {}
    // A move is the same handle changing places (a list growing), never a copy of a
    // template's value, so it is not remapped.
    Ref(Ref&& other) noexcept : id_(other.id_) {}
    Ref& operator=(Ref&& other) noexcept {
        id_ = other.id_;
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(detail::remapped(other.rawId())) {}
    Ref& operator=(const Ref& other) {
        id_ = detail::remapped(other.id_);
        return *this;
    }

    T* get() const { return static_cast<T*>(detail::HandleTable::instance().resolve(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& other) const { return id_ == other.id_ || (!get() && !other.get()); }
    bool operator==(const T* other) const { return get() == other; }

    // A handle to the same target seen as a derived type; empty when it is not one.
    template <class U> Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }

    detail::HandleId rawId() const { return id_; }
    static Ref fromRawId(detail::HandleId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw EmptyRefError("dereferenced an empty handle");
        return *p;
    }
    detail::HandleId id_;
};

} // namespace eng
