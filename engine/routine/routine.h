#pragma once
// Timed routines: member coroutines returning `Routine`, hosted by a component.
//
//   Routine Press::run() {
//       co_await WaitSeconds{0.5f};
//       co_await WaitUntil{[this] { return ready; }};
//   }
//   handle_ = startRoutine(*this, run());   // runs at once up to the first wait
//   stopRoutine(handle_);                   // ends it and clears the handle
//
// A routine ends when its host is destroyed or its host's object is deactivated.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/routine/coroutine.h"

namespace eng {

class Component;
class Routines;

// Names a started routine. Empty until started; stays set after the routine ends
// (ask `isRunning`), until `stopRoutine` clears it.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        Routines* scheduler = nullptr;
        std::uint32_t entry = 0;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // `co_await child()` inside a routine runs the child under the same host and
    // waits until it ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle waiting);
    void await_resume() const noexcept {}

private:
    friend class Routines;
    explicit Routine(Handle h) : handle_(h) {}
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    Handle handle_;
};

// ---- waits -----------------------------------------------------------------

enum class WaitKind : std::uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until, Routine };

namespace detail {
void suspendOn(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> condition,
               RoutineHandle other);
bool routineRunning(Routine::Handle h, RoutineHandle other);
} // namespace detail

struct WaitSeconds { // game time: scaled, stops at time scale 0
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendOn(h, WaitKind::GameSeconds, seconds, {}, {});
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds { // real time: ignores the time scale
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendOn(h, WaitKind::RealSeconds, seconds, {}, {});
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, WaitKind::NextFrame, 0, {}, {}); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, WaitKind::EndOfFrame, 0, {}, {}); }
    void await_resume() const noexcept {}
};

// Tested once per frame, from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, WaitKind::Until, 0, condition, {}); }
    void await_resume() const noexcept {}
};

// Waits until another started routine has ended (at once if it already has).
struct WaitRoutine {
    RoutineHandle routine;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        if (!detail::routineRunning(h, routine)) return false;
        detail::suspendOn(h, WaitKind::Routine, 0, {}, routine);
        return true;
    }
    void await_resume() const noexcept {}
};

// ---- starting and stopping -------------------------------------------------

RoutineHandle startRoutine(Component& host, Routine routine);
// Ends the routine (if it still runs) and clears the handle.
void stopRoutine(Component& host, RoutineHandle& handle);
void stopAllRoutines(Component& host);
bool isRunning(Component& host, RoutineHandle handle);

// Runs the registered operation `operation` of `target` once, `seconds` of game time
// from now. Skipped if the target is destroyed by then; never cancelled otherwise.
void invokeLater(Component& target, std::string operation, float seconds);

} // namespace eng
