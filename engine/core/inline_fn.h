#pragma once
// A callable kept inline: a plain function pointer and a few bytes of trivially copyable
// captures (a member pointer, a function pointer). Unlike std::function it has no virtual
// table, so no type information and no mangled type name per lambda ends up in the program:
// the type registrations make hundreds of these, and a phone downloads every byte.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Sig> class InlineFn;

template <class R, class... A> class InlineFn<R(A...)> {
public:
    // Room for a pointer to a member function (two words in every ABI we build for).
    static constexpr std::size_t kCapacity = 2 * sizeof(void*);

    InlineFn() = default;

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFn> && std::is_trivially_copyable_v<std::decay_t<F>> &&
             std::is_trivially_destructible_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, const std::decay_t<F>&, A...>)
        InlineFn(F&& f) // NOLINT: converts like std::function does
    {
        using D = std::decay_t<F>;
        static_assert(sizeof(D) <= kCapacity, "the captures do not fit: capture less");
        static_assert(alignof(D) <= alignof(std::max_align_t));
        ::new (static_cast<void*>(data_)) D(std::forward<F>(f));
        call_ = [](const void* data, A... args) -> R {
            return (*std::launder(static_cast<const D*>(data)))(std::forward<A>(args)...);
        };
    }

    R operator()(A... args) const { return call_(data_, std::forward<A>(args)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    alignas(std::max_align_t) unsigned char data_[kCapacity] = {};
    R (*call_)(const void*, A...) = nullptr;
};

} // namespace eng

namespace eng {

// A callable borrowed for the length of a call (a visitor): a pointer to it and a plain
// function pointer that calls it, with nothing copied, allocated or typed at run time.
template <class Sig> class FnRef;

template <class R, class... A> class FnRef<R(A...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, FnRef> && std::is_invocable_r_v<R, F&, A...>)
        FnRef(F&& f) // NOLINT: converts like std::function does
        : target_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* target, A... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<A>(args)...);
          }) {}

    R operator()(A... args) const { return call_(target_, std::forward<A>(args)...); }

private:
    void* target_;
    R (*call_)(void*, A...);
};

} // namespace eng
