#pragma once
// The components a service serves, as handles in the order they joined. One that leaves while
// the service walks the list only empties its place, so the walk neither skips nor repeats
// anyone; emptied places, and those of destroyed components, go once no walk is under way.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/scene/ref.h"

namespace eng {

template <class T> class RefList {
public:
    // Adding a member again does nothing.
    void add(T& item) {
        if (!contains(item)) items_.emplace_back(item);
    }
    void remove(T& item) {
        for (Ref<T>& r : items_)
            if (r.get() == &item) r = nullptr;
        tidy();
    }
    bool contains(const T& item) const {
        return std::any_of(items_.begin(), items_.end(), [&](const Ref<T>& r) { return r.get() == &item; });
    }

    // Every member, in order, including those that join during the walk.
    template <class F> void forEach(F&& fn) {
        ++walking_;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (T* t = items_[i].get()) fn(*t);
        --walking_;
        tidy();
    }
    template <class F> void forEach(F&& fn) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (T* t = items_[i].get()) fn(*t);
    }
    // The first member for which `pred` holds; null when there is none.
    template <class P> T* find(P&& pred) const {
        for (const Ref<T>& r : items_)
            if (T* t = r.get(); t && pred(*t)) return t;
        return nullptr;
    }
    std::size_t size() const {
        return static_cast<std::size_t>(
            std::count_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return bool(r); }));
    }

private:
    void tidy() {
        if (walking_ == 0) std::erase_if(items_, [](const Ref<T>& r) { return !r; });
    }
    std::vector<Ref<T>> items_;
    int walking_ = 0;
};

} // namespace eng
