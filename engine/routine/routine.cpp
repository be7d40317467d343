/*
 * Runs coroutines as timed routines, one pool entry for each. Starting one takes the coroutine
 * frame out of its Routine and runs it to its first wait; suspendOn then records in the entry what
 * it waits for, and onStage resumes the entries that are due. finish() is the way out for a
 * routine that ends, fails or is stopped, and it takes the awaited children along. A step can
 * start or stop other routines, so entries are looked up again by index or handle after it.
 */
#include "engine/routine/routines.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/registry.h"

namespace eng {

// ---- Routine ---------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    // Rethrowing is how the exception's type is recovered. Since nothing leaves this function, the
    // coroutine goes on to its final suspend point and resume() ends it like a finished one.
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("a routine failed: ") + e.what());
    } catch (...) {
        log::error("a routine failed");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.release();
    }
    return *this;
}

// The handle is still set only if the routine was never handed to the scheduler, so the frame has
// one owner at a time.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle waiting) {
    Routines* s = waiting.promise().scheduler;
    std::uint32_t parent = waiting.promise().entry;
    Component* host = s->entries_[parent].host.get();
    // Returning false resumes the waiting routine at once; the child, never released, is destroyed
    // with its Routine object.
    if (!host) return false;
    RoutineHandle child = s->start(*host, std::move(*this));
    if (!s->running(child)) return false; // finished in its first step: carry on at once
    // Indexed afresh, because the child's first step may have made `entries_` grow.
    s->entries_[parent].children.push_back(child.index);
    detail::suspendOn(waiting, WaitKind::Routine, 0, {}, child);
    return true;
}

// ---- waits -----------------------------------------------------------------

namespace detail {

void suspendOn(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> condition,
               RoutineHandle other) {
    Routines* s = h.promise().scheduler;
    auto& e = s->entries_[h.promise().entry];
    const Time& t = s->engine_.time();
    e.wait = kind;
    // due() compares this with the current frame, so even a wait of 0 seconds lasts until the next
    // one. For the clocks below, waiting 0.5 at time 10 gives `until` 10.5.
    e.waitFrame = t.frameCount;
    e.condition = std::move(condition);
    e.other = other;
    if (kind == WaitKind::GameSeconds) e.until = t.preciseTime + seconds;
    if (kind == WaitKind::RealSeconds) e.until = t.preciseUnscaledTime + seconds;
}

bool routineRunning(Routine::Handle h, RoutineHandle other) {
    return h.promise().scheduler->running(other);
}

} // namespace detail

// ---- scheduler -------------------------------------------------------------

Routines::Routines(Engine& engine) : engine_(engine) {
    engine_.scene().addListener(this);
}

Routines::~Routines() {
    engine_.scene().removeListener(this);
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_.taken(i) && entries_[i].coroutine) entries_[i].coroutine.destroy();
}

std::uint32_t Routines::allocate(Component& host, Routine::Handle h) {
    std::uint32_t index = entries_.acquire().index;
    Entry& e = entries_[index];
    // Clears what the slot's previous routine left behind, such as its children or a stop request.
    e = Entry{};
    e.coroutine = h;
    e.host = Ref<Component>(host);
    // The waits receive nothing but the coroutine handle; these two fields lead them back to the
    // entry.
    h.promise().scheduler = this;
    h.promise().entry = index;
    byHost_[host.handleId().index].push_back(index);
    order_.push_back(handleOf(index));
    return index;
}

RoutineHandle Routines::start(Component& host, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (host.destroyed() || !host.object().activeInHierarchy()) {
        // Like a routine started on an inactive object: it never runs.
        log::warning("a routine was not started: '" + host.object().name() + "' is inactive");
        h.destroy();
        return {};
    }
    std::uint32_t index = allocate(host, h);
    // Taken before the first step, which may already end the routine and free its slot; the caller
    // then holds a handle that is no longer running.
    RoutineHandle handle = handleOf(index);
    resume(index);
    return handle;
}

void Routines::resume(std::uint32_t index) {
    Entry& e = entries_[index];
    e.wait = WaitKind::None;
    e.condition = nullptr;
    // Makes finish() put off the end: destroying a coroutine that is not suspended is undefined
    // behaviour.
    e.resuming = true;
    Routine::Handle h = e.coroutine;
    h.resume();
    // `entries_` may have grown while the routine ran.
    Entry& after = entries_[index];
    after.resuming = false;
    if (after.stopRequested || h.done()) finish(index);
}

void Routines::finish(std::uint32_t index) {
    // An index may come up twice, for instance when stopAll() lists a parent and its child and
    // ending the parent has already ended the child.
    if (!entries_.taken(index)) return;
    Entry& e = entries_[index];
    if (e.resuming) {
        // Stopped from inside its own step: end it once the step returns.
        e.stopRequested = true;
        return;
    }
    auto children = std::move(e.children);
    Routine::Handle h = e.coroutine;
    e.coroutine = {};
    if (Component* host = e.host.get()) {
        auto it = byHost_.find(host->handleId().index);
        if (it != byHost_.end()) {
            std::erase(it->second, index);
            if (it->second.empty()) byHost_.erase(it);
        }
    } else {
        // A host that is gone can't tell its slot any more, so all the lists are searched.
        for (auto it = byHost_.begin(); it != byHost_.end();) {
            std::erase(it->second, index);
            it = it->second.empty() ? byHost_.erase(it) : std::next(it);
        }
    }
    // The slot goes before the frame: destructors of the routine's locals run in destroy(), and
    // one that stops this same routine must find it ended.
    entries_.release(handleOf(index));
    // `order_` is not touched here, since onStage may be walking it by position.
    orderDirty_ = true;
    if (h) h.destroy();
    for (std::uint32_t c : children)
        finish(c);
}

void Routines::stop(RoutineHandle handle) {
    if (running(handle)) finish(handle.index);
}

bool Routines::running(RoutineHandle handle) const {
    const Entry* e = entries_.get(handle);
    // A routine stopped from inside its own step counts as ended at once, though its frame lives
    // until the step returns.
    return e && !e->stopRequested;
}

void Routines::stopAll(const Component& host) {
    auto it = byHost_.find(host.handleId().index);
    if (it == byHost_.end()) return;
    // A copy, because finish() erases from the list in `byHost_` and may remove the list itself.
    auto doomed = it->second;
    for (std::uint32_t i : doomed)
        finish(i);
}

void Routines::onObjectDeactivated(Object& object) {
    for (auto& c : object.components())
        stopAll(*c);
}

void Routines::onComponentDestroyed(Component& component) {
    stopAll(component);
}

bool Routines::due(const Entry& e) const {
    const Time& t = engine_.time();
    if (t.frameCount <= e.waitFrame) return false; // every wait lasts into a later frame
    switch (e.wait) {
    case WaitKind::GameSeconds:
        return isDue(t.preciseTime, e.until);
    case WaitKind::RealSeconds:
        return isDue(t.preciseUnscaledTime, e.until);
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Until:
        return !e.condition || e.condition();
    case WaitKind::Routine:
        return !running(e.other);
    // onStage tests for EndOfFrame itself, so such a wait is not resumed in the Routines stage.
    case WaitKind::EndOfFrame:
    case WaitKind::None:
        return false;
    }
    return false;
}

void Routines::onStage(Stage stage) {
    if (stage != Stage::Routines && stage != Stage::EndOfFrame) return;
    if (orderDirty_) {
        std::erase_if(order_, [&](RoutineHandle h) { return !entries_.contains(h); });
        orderDirty_ = false;
    }
    // Routines started during this pass wait for the next frame.
    const std::size_t count = order_.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Copied, as a step may append to `order_` and move its contents.
        RoutineHandle h = order_[k];
        Entry* e = entries_.get(h);
        if (!e || e->resuming) continue;
        bool go = stage == Stage::EndOfFrame ? e->wait == WaitKind::EndOfFrame : due(*e);
        if (go) resume(h.index);
    }
    if (stage == Stage::Routines) runDelayedCalls();
}

void Routines::invokeLater(Component& target, std::string operation, float seconds) {
    delayed_.push_back({Ref<Component>(target), std::move(operation),
                        engine_.time().preciseTime + static_cast<double>(seconds)});
}

void Routines::runDelayedCalls() {
    if (delayed_.empty()) return;
    const double now = engine_.time().preciseTime;
    // Ready calls are moved out before any runs, since an operation may queue another, which then
    // waits for the next pass even with no delay. They run in the order they were queued: calls
    // due at 5.2 and 5.1, queued that way round and both ready at 6, run 5.2 first.
    std::vector<Delayed> ready;
    for (std::size_t i = 0; i < delayed_.size();) {
        if (isDue(now, delayed_[i].due)) {
            ready.push_back(std::move(delayed_[i]));
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (Delayed& d : ready)
        if (Component* c = d.target.get()) invokeOperation(*c, d.operation);
}

// ---- free functions --------------------------------------------------------

RoutineHandle startRoutine(Component& host, Routine routine) {
    return host.engine().service<Routines>().start(host, std::move(routine));
}

void stopRoutine(Component& host, RoutineHandle& handle) {
    if (handle) host.engine().service<Routines>().stop(handle);
    handle = {};
}

void stopAllRoutines(Component& host) {
    host.engine().service<Routines>().stopAll(host);
}

bool isRunning(Component& host, RoutineHandle handle) {
    return host.engine().service<Routines>().running(handle);
}

void invokeLater(Component& target, std::string operation, float seconds) {
    target.engine().service<Routines>().invokeLater(target, std::move(operation), seconds);
}

} // namespace eng
