/*
 * Runs tweens as pooled slots that are stepped once per pass of their update mode. Starting one
 * fills a slot, appends its index to active_ and links it into its target's list; the start value
 * is read only when the tween first acts, after any delay. advance() writes the eased or final
 * value and compacts active_ as it goes. Ending takes two steps: retire() removes a tween from the
 * counts and its target's list at once, while release() returns the slot to the pool only when
 * advance() reaches its index, so the indices in active_ stay valid in between.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/det_math.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"

namespace eng {

namespace {

// Start and end values of different types share the same Vec4 fields of a slot; single floats use
// x alone.
Vec4 pack(Vec3 v) {
    return Vec4(v, 0);
}
Vec4 pack(Quat q) {
    return Vec4(q.x, q.y, q.z, q.w);
}
Vec4 pack(Color c) {
    return toVec4(c);
}
Vec3 asVec3(Vec4 v) {
    return Vec3(v);
}
// The constructor takes w first while pack() stores it last, so the order must differ here for a
// rotation to come back unchanged.
Quat asQuat(Vec4 v) {
    return Quat(v.w, v.x, v.y, v.z);
}
Color asColor(Vec4 v) {
    return toColor(v);
}

// The len > 0 test matters when maxLength is negative: a zero vector would otherwise be divided by
// its own length.
Vec3 clampLength(Vec3 v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

// Punch and shake swing through a handful of points; more than this is no longer a shake.
constexpr int kMaxPathPoints = 4096;

// Swings for the whole duration, from 2 to kMaxPathPoints: vibrato 10 over 0.5 s gives 5. The
// first test is negated so that NaN also ends up as 2, and the upper limit is checked before the
// cast because converting a float too large for an int is undefined.
int swingCount(int vibrato, float duration) {
    float n = static_cast<float>(vibrato) * duration;
    if (!(n >= 2)) return 2;
    return n >= kMaxPathPoints ? kMaxPathPoints : static_cast<int>(n);
}

} // namespace

// ---- Handle ----------------------------------------------------------------

bool Tween::active() const {
    return service_ && service_->live(index_, generation_);
}

// The curve is looked up at each step, so a change on a running tween takes effect at the next one
// and the value may jump.
Tween& Tween::ease(Ease ease) {
    if (auto* s = service_ ? service_->live(index_, generation_) : nullptr) s->ease = ease;
    return *this;
}

// Replaces a callback set earlier. On a tween that has already ended, the new one is dropped
// without being run.
Tween& Tween::onComplete(std::function<void()> callback) {
    if (auto* s = service_ ? service_->live(index_, generation_) : nullptr)
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (auto* s = service_ ? service_->live(index_, generation_) : nullptr) {
        // Once the start value has been read a delay has no meaning, so it is ignored. Called
        // again during the wait, it replaces what is left of it.
        if (!s->started) s->delay = seconds > 0 ? seconds : 0; // NaN and negatives mean no delay
    }
    return *this;
}

Tween& Tween::setUpdate(UpdateMode mode) {
    if (auto* s = service_ ? service_->live(index_, generation_) : nullptr) {
        // The counts must move with the mode: advance() skips a whole pass when its count is 0,
        // and retire() later takes one off the count of the mode the slot has then.
        if (s->mode != mode) {
            --service_->modeCount_[static_cast<int>(s->mode)];
            ++service_->modeCount_[static_cast<int>(mode)];
            s->mode = mode;
        }
    }
    return *this;
}

// Has an effect in Frame mode only; advance() steps Physics tweens by dt either way.
Tween& Tween::setUnscaled(bool unscaled) {
    if (auto* s = service_ ? service_->live(index_, generation_) : nullptr) s->unscaled = unscaled;
    return *this;
}

void Tween::kill(bool complete) {
    if (!service_ || !service_->live(index_, generation_)) return;
    // Retired before completing, so the callback already sees this tween as inactive and can't end
    // it a second time. The slot itself is left for advance() to release.
    service_->retire(index_);
    if (complete)
        service_->complete(index_);
    else
        service_->slot(index_).onComplete = nullptr;
}

// ---- Service ---------------------------------------------------------------

Tweens::Tweens(Engine& engine) : engine_(engine) {}

Tweens::~Tweens() = default;

// Gives null for a stale handle and also for a slot that is retired but not yet released. Handle
// methods therefore do nothing from the moment a tween ends, even inside its own callback.
Tweens::Slot* Tweens::live(std::uint32_t index, std::uint32_t generation) {
    Slot* s = slots_.get(SlotId{index, generation});
    return s && s->state == State::Active ? s : nullptr;
}

// Resets what the slot's last user left behind; get, set and onComplete are missing here because
// release() has cleared them. The caller fills in the end value or the path afterwards, and may
// rely on s.duration being a number of at least 0.
std::uint32_t Tweens::create(Kind kind, const Handled* target, float duration) {
    // Negated so that NaN, which fails any comparison, is caught along with negatives.
    if (!(duration >= 0)) {
        log::error("tween: duration " + std::to_string(duration) +
                   " is not a number of seconds of at least 0; the tween jumps to its end at its first step");
        duration = 0;
    }
    const std::uint32_t index = slots_.acquire().index;
    Slot& s = slot(index);
    s.state = State::Active;
    s.kind = kind;
    s.mode = defaultMode_;
    s.ease = kDefaultEase;
    s.started = false;
    s.unscaled = false;
    s.segment = 0;
    s.target = target ? target->handleId() : detail::HandleId{};
    s.duration = duration;
    s.elapsed = 0;
    s.delay = 0;
    s.jumps = 1;
    s.power = 0;
    s.value = nullptr;
    s.path.clear();
    active_.push_back(index);
    ++modeCount_[static_cast<int>(s.mode)];
    link(index);
    return index;
}

// Threads the slot into its target's doubly linked list, which uses slot indices as links.
// targets_ is indexed by the target's handle index and grows on demand, so isTweening() and kill()
// find a target's tweens without searching active_.
void Tweens::link(std::uint32_t index) {
    Slot& s = slot(index);
    s.linked = false;
    // Generation 0 stands for no target. Such a tween joins no list, so kill() by target can't
    // reach it, but its handle and killAll() can.
    if (s.target.generation == 0) return;
    if (targets_.size() <= s.target.index) targets_.resize(s.target.index + 1);
    TargetList& list = targets_[s.target.index];
    if (list.generation != s.target.generation) {
        // The handle slot was handed to a new target, so the old one is gone: its tweens
        // end quietly here rather than at their next step.
        for (std::uint32_t i = list.head; i != kNone;) {
            Slot& old = slot(i);
            std::uint32_t next = old.next;
            // With linked cleared, retire() skips unlink() and leaves the links alone; the whole
            // list is replaced after the loop.
            old.linked = false;
            retire(i);
            old.onComplete = nullptr;
            i = next;
        }
        list = TargetList{s.target.generation, kNone, kNone, 0};
    }
    // Added at the tail, so the list keeps the order of creation, and kill() completes tweens in
    // that order.
    s.prev = list.tail;
    s.next = kNone;
    if (list.tail != kNone)
        slot(list.tail).next = index;
    else
        list.head = index;
    list.tail = index;
    ++list.count;
    s.linked = true;
}

// Does nothing for a slot that is in no list: one without a target, or one that kill() or link()
// has already detached. A missing neighbour means the slot was at that end, so head or tail moves
// instead.
void Tweens::unlink(std::uint32_t index) {
    Slot& s = slot(index);
    if (!s.linked) return;
    TargetList& list = targets_[s.target.index];
    if (s.prev != kNone)
        slot(s.prev).next = s.next;
    else
        list.head = s.next;
    if (s.next != kNone)
        slot(s.next).prev = s.prev;
    else
        list.tail = s.prev;
    --list.count;
    s.prev = s.next = kNone;
    s.linked = false;
}

// The state test makes a second call harmless, so each tween is taken off modeCount_ once. The
// index stays in active_ and the slot stays taken.
void Tweens::retire(std::uint32_t index) {
    Slot& s = slot(index);
    if (s.state != State::Active) return;
    unlink(index);
    s.state = State::Dead;
    --modeCount_[static_cast<int>(s.mode)];
}

// Call this only for a retired slot whose index is being dropped from active_, since the pool may
// hand the slot out again. Clearing the functions frees whatever they captured.
void Tweens::release(std::uint32_t index) {
    Slot& s = slot(index);
    s.onComplete = nullptr;
    s.get = nullptr;
    s.set = nullptr;
    slots_.release(slots_.idOf(index)); // handles to it go stale
}

// Null means "destroyed" only if the slot has a target at all, so callers look at the generation
// as well.
Handled* Tweens::resolveTarget(const Slot& s) const {
    return detail::HandleTable::instance().resolve(s.target);
}

// Reads the value to start from. It runs at the first step after the delay, or from complete() for
// a tween that never got that far, so a delayed tween starts from where its target is by then.
// False means the getter threw; the caller then ends the tween without its callback.
bool Tweens::startUp(Slot& s, Handled* target) {
    s.started = true;
    switch (s.kind) {
    // The kind tells what target really is. Transform kinds are created with an Object, which
    // makes these casts valid; colour and fill kinds go through s.value instead.
    case Kind::Move:
    case Kind::Jump:
        s.from = pack(static_cast<Object*>(target)->transform().position());
        break;
    case Kind::LocalMove:
    case Kind::LocalJump:
        s.from = pack(static_cast<Object*>(target)->transform().localPosition());
        break;
    case Kind::MoveY:
        s.from.x = static_cast<Object*>(target)->transform().position().y;
        break;
    case Kind::Rotate:
        s.from = pack(static_cast<Object*>(target)->transform().rotation());
        break;
    case Kind::LocalRotate:
        s.from = pack(static_cast<Object*>(target)->transform().localRotation());
        break;
    case Kind::Scale:
        s.from = pack(static_cast<Object*>(target)->transform().localScale());
        break;
    case Kind::Punch:
    case Kind::Shake:
        s.from = pack(static_cast<Object*>(target)->transform().localScale());
        // A punch that starts while another swings springs about that one's rest: read mid-swing,
        // the rest it comes back to would be off by the swing, and a run of quick hits would
        // walk the scale away for good (a truck rammed into cars for hours shrank to nothing).
        if (s.target.generation != 0 && s.target.index < targets_.size())
            for (std::uint32_t i = targets_[s.target.index].head; i != kNone; i = slot(i).next) {
                const Slot& other = slot(i);
                // s may be in this list itself and is already marked as started; without the first
                // test it could find itself and stop the search.
                if (&other != &s && other.started && other.state == State::Active &&
                    (other.kind == Kind::Punch || other.kind == Kind::Shake)) {
                    // The other's start may itself have been taken from an earlier punch, so a
                    // chain of overlapping ones shares one rest. With a rest of 1 and a scale of
                    // 1.2 in mid-swing, the new punch takes 1.
                    s.from = other.from;
                    break;
                }
            }
        break;
    case Kind::Color:
        s.from = pack(static_cast<ColorTweenable*>(s.value)->tweenColor());
        break;
    case Kind::Fill:
        s.from.x = static_cast<FillTweenable*>(s.value)->tweenFill();
        break;
    case Kind::Float:
        try {
            s.from.x = s.get();
        } catch (const std::exception& e) {
            log::error(std::string("tween: reading the start value failed: ") + e.what());
            return false;
        }
        break;
    }
    return true;
}

// Writes the value for t, the share of the duration that has passed. False means a setter threw,
// and advance() then drops the tween without running its callback.
bool Tweens::apply(Slot& s, Handled* target, float t) {
    if (s.kind == Kind::Punch || s.kind == Kind::Shake) {
        // Swing from point to point, easing each swing on its own.
        const std::uint32_t last = static_cast<std::uint32_t>(s.path.size() - 1);
        // The segment is kept between steps and only moves forward; one long step may pass several
        // points. It stops at the last point, so the index stays inside the path.
        while (s.segment < last && t >= s.path[s.segment].end)
            ++s.segment;
        float begin = s.segment ? s.path[s.segment - 1].end : 0.0f;
        Vec3 a = s.segment ? s.path[s.segment - 1].offset : Vec3(0);
        const PathPoint& b = s.path[s.segment];
        // With points ending at 1/3 and 1, t = 0.5 falls in the second swing and u is 0.25;
        // OutQuad makes that 0.4375, leaving 0.5625 of the first offset. A swing of no length
        // counts as finished instead of dividing by zero.
        float u = b.end > begin ? (t - begin) / (b.end - begin) : 1.0f;
        static_cast<Object*>(target)->transform().setLocalScale(asVec3(s.from) +
                                                                lerp(a, b.offset, evaluate(s.ease, u)));
        return true;
    }
    const float e = evaluate(s.ease, t);
    switch (s.kind) {
    case Kind::Move:
        static_cast<Object*>(target)->transform().setPosition(lerp(asVec3(s.from), asVec3(s.to), e));
        break;
    case Kind::LocalMove:
        static_cast<Object*>(target)->transform().setLocalPosition(lerp(asVec3(s.from), asVec3(s.to), e));
        break;
    case Kind::MoveY: {
        Transform& tr = static_cast<Object*>(target)->transform();
        // The position is read afresh at each step and only y replaced, so something else can move
        // the object in x and z meanwhile.
        Vec3 p = tr.position();
        p.y = lerp(s.from.x, s.to.x, e);
        tr.setPosition(p);
        break;
    }
    case Kind::Rotate:
        static_cast<Object*>(target)->transform().setRotation(slerp(asQuat(s.from), asQuat(s.to), e));
        break;
    case Kind::LocalRotate:
        static_cast<Object*>(target)->transform().setLocalRotation(slerp(asQuat(s.from), asQuat(s.to), e));
        break;
    case Kind::Scale:
        static_cast<Object*>(target)->transform().setLocalScale(lerp(asVec3(s.from), asVec3(s.to), e));
        break;
    case Kind::Jump:
    case Kind::LocalJump: {
        // Each hop is a parabola over its share of the path, touching the straight line
        // between hops and at both ends.
        Vec3 p = lerp(asVec3(s.from), asVec3(s.to), e);
        // Clamped because Back and Elastic leave 0..1, which would start an extra hop. With 2
        // jumps and e = 0.25, phase and h are 0.5 and the lift is power * 4 * 0.25, the full
        // power.
        float phase = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(s.jumps);
        float h = phase - std::floor(phase);
        p.y += s.power * 4 * h * (1 - h);
        Transform& tr = static_cast<Object*>(target)->transform();
        if (s.kind == Kind::Jump)
            tr.setPosition(p);
        else
            tr.setLocalPosition(p);
        break;
    }
    case Kind::Color:
        static_cast<ColorTweenable*>(s.value)->setTweenColor(eng::lerp(asColor(s.from), asColor(s.to), e));
        break;
    case Kind::Fill:
        static_cast<FillTweenable*>(s.value)->setTweenFill(lerp(s.from.x, s.to.x, e));
        break;
    case Kind::Float:
        try {
            s.set(lerp(s.from.x, s.to.x, e));
        } catch (const std::exception& ex) {
            log::error(std::string("tween: writing the value failed: ") + ex.what());
            return false;
        }
        break;
    case Kind::Punch:
    case Kind::Shake:
        break;
    }
    return true;
}

// Writes the exact end value rather than the curve's value at 1, so rounding leaves no trace.
// Punch and shake end on s.from, their rest, so startUp() must have run before this.
bool Tweens::applyEnd(Slot& s, Handled* target) {
    switch (s.kind) {
    case Kind::Move:
    case Kind::Jump:
        static_cast<Object*>(target)->transform().setPosition(asVec3(s.to));
        break;
    case Kind::LocalMove:
    case Kind::LocalJump:
        static_cast<Object*>(target)->transform().setLocalPosition(asVec3(s.to));
        break;
    case Kind::MoveY: {
        Transform& tr = static_cast<Object*>(target)->transform();
        Vec3 p = tr.position();
        p.y = s.to.x;
        tr.setPosition(p);
        break;
    }
    case Kind::Rotate:
        static_cast<Object*>(target)->transform().setRotation(asQuat(s.to));
        break;
    case Kind::LocalRotate:
        static_cast<Object*>(target)->transform().setLocalRotation(asQuat(s.to));
        break;
    case Kind::Scale:
        static_cast<Object*>(target)->transform().setLocalScale(asVec3(s.to));
        break;
    case Kind::Punch:
    case Kind::Shake:
        static_cast<Object*>(target)->transform().setLocalScale(asVec3(s.from));
        break;
    case Kind::Color:
        static_cast<ColorTweenable*>(s.value)->setTweenColor(asColor(s.to));
        break;
    case Kind::Fill:
        static_cast<FillTweenable*>(s.value)->setTweenFill(s.to.x);
        break;
    case Kind::Float:
        try {
            s.set(s.to.x);
        } catch (const std::exception& e) {
            log::error(std::string("tween: writing the end value failed: ") + e.what());
            return false;
        }
        break;
    }
    return true;
}

void Tweens::runCallback(Slot& s) {
    if (!s.onComplete) return;
    // Taken out of the slot first: the callback may start tweens, kill this target or
    // reuse the slot's chunk, and must run at most once.
    std::function<void()> callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    // A failure is logged here rather than passed on: it would otherwise break off advance() in
    // the middle of compacting active_, or endFrom() before its scratch entries are removed.
    try {
        callback();
    } catch (const std::exception& e) {
        log::error(std::string("tween completion callback failed: ") + e.what());
    }
}

// Jumps a retired tween to its end and runs its callback. If the target is gone or a getter or
// setter throws, the callback is dropped instead. The slot is not released here, because its index
// is still in active_.
void Tweens::complete(std::uint32_t index) {
    Slot& s = slot(index);
    Handled* target = resolveTarget(s);
    if (s.target.generation != 0 && !target) {
        s.onComplete = nullptr;
        return;
    }
    // A tween killed during its delay has read no start value yet, and punch and shake need it as
    // their end.
    if (!s.started && !startUp(s, target)) {
        s.onComplete = nullptr;
        return;
    }
    if (!applyEnd(s, target)) {
        s.onComplete = nullptr;
        return;
    }
    runCallback(s);
}

// Steps the tweens of one mode and sweeps out ended ones of either mode. Survivors are moved down
// to w, which is never ahead of i, so no unread entry is overwritten and the order is kept.
void Tweens::advance(UpdateMode mode, double dt, double unscaledDt) {
    if (modeCount_[static_cast<int>(mode)] == 0) return;
    const std::size_t n = active_.size(); // tweens started during this pass wait for the next
    std::size_t w = 0;
    // Goes by index because a callback may start tweens, and the growing active_ may move its
    // storage.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t index = active_[i];
        Slot& s = slot(index);
        // Ended since the last sweep, by a kill or by a callback earlier in this pass.
        if (s.state != State::Active) {
            release(index);
            continue;
        }
        if (s.mode != mode) {
            active_[w++] = index;
            continue;
        }
        Handled* target = nullptr;
        if (s.target.generation != 0) {
            target = resolveTarget(s);
            if (!target) { // destroyed: end without a word
                retire(index);
                release(index);
                continue;
            }
        }
        double step = s.unscaled && mode == UpdateMode::Frame ? unscaledDt : dt;
        if (s.delay > 0) {
            s.delay -= step;
            if (!isDue(0, s.delay)) {
                active_[w++] = index;
                continue;
            }
            // The overshoot counts towards the tween: a delay of 0.1 with a step of 0.25 leaves
            // 0.15 to advance by. max() keeps the rest from going negative whatever isDue()
            // accepts.
            step = std::max(0.0, -s.delay); // what this pass has left after the delay
            s.delay = 0;
        }
        if (!s.started && !startUp(s, target)) {
            retire(index);
            release(index);
            continue;
        }
        s.elapsed += step;
        if (!isDue(s.elapsed, s.duration)) {
            if (apply(s, target, static_cast<float>(s.elapsed / s.duration)))
                active_[w++] = index;
            else {
                retire(index);
                release(index);
            }
            continue;
        }
        // The order matters. Retiring first lets the callback see the target as free and keeps a
        // kill() in it away from this tween; releasing last keeps the slot from being reused by a
        // tween the callback starts while s still refers to it.
        retire(index);
        if (applyEnd(s, target)) runCallback(s);
        release(index);
    }
    // Removes the gap between the survivors and the tweens started during the pass. With 5 entries
    // at the start, 2 ended and 1 added, w is 3 and n is 5, so the new one moves from index 5 to
    // 3.
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(w),
                  active_.begin() + static_cast<std::ptrdiff_t>(n));
}

// Physics tweens get the fixed step for both times, so unscaled time doesn't exist for them. Other
// stages are ignored.
void Tweens::onStage(Stage stage) {
    const Time& time = engine_.time();
    if (stage == Stage::PhysicsTweens)
        advance(UpdateMode::Physics, time.fixedDeltaTime, time.fixedDeltaTime);
    else if (stage == Stage::FrameTweens)
        advance(UpdateMode::Frame, time.preciseDeltaTime, time.preciseUnscaledDeltaTime);
}

// Answers from the list's count without a search. Comparing generations keeps a new target from
// being credited with the tweens of an earlier one that had the same handle index.
bool Tweens::isTweening(const Handled& target) const {
    detail::HandleId id = target.handleId();
    if (id.generation == 0 || id.index >= targets_.size()) return false;
    const TargetList& list = targets_[id.index];
    return list.generation == id.generation && list.count > 0;
}

// Returns how many tweens were ended, 0 for a target that has none.
int Tweens::kill(const Handled& target, bool complete) {
    detail::HandleId id = target.handleId();
    if (id.generation == 0 || id.index >= targets_.size()) return 0;
    TargetList& list = targets_[id.index];
    if (list.generation != id.generation || list.count == 0) return 0;
    // Retire the whole list first, then complete: callbacks may start new tweens on the
    // same target, and those must survive this kill. Kills can nest through callbacks,
    // so each one works on its own stretch of the scratch list.
    const std::size_t base = scratch_.size();
    for (std::uint32_t i = list.head; i != kNone;) {
        Slot& s = slot(i);
        std::uint32_t next = s.next;
        // Detached by hand, since the whole list goes; retire() then finds linked cleared and
        // skips unlink().
        s.linked = false;
        s.prev = s.next = kNone;
        scratch_.push_back(i);
        i = next;
    }
    // Emptied before any callback runs. A callback may start tweens and make targets_ grow, which
    // can invalidate this reference, so list must not be used after endFrom().
    list.head = list.tail = kNone;
    list.count = 0;
    return endFrom(base, complete);
}

// Collects the live tweens before ending any, so those started by the callbacks survive. These are
// still linked, and retire() takes each off its target's list.
void Tweens::killAll(bool complete) {
    const std::size_t base = scratch_.size();
    for (std::uint32_t index : active_)
        if (slot(index).state == State::Active) scratch_.push_back(index);
    endFrom(base, complete);
}

// Ends the tweens in scratch_ from base up. A kill made by a callback adds its entries above end
// and cuts back to its own base: if this call holds 0 to 2, a nested one uses 3 onwards and leaves
// 3 entries behind, so this stretch stays intact.
int Tweens::endFrom(std::size_t base, bool complete) {
    const std::size_t end = scratch_.size();
    // All are retired before the first callback, so a callback that kills one of them again finds
    // it inactive and none completes twice.
    for (std::size_t k = base; k < end; ++k)
        retire(scratch_[k]);
    for (std::size_t k = base; k < end; ++k) {
        if (complete)
            this->complete(scratch_[k]);
        else
            slot(scratch_[k]).onComplete = nullptr;
    }
    scratch_.resize(base);
    return static_cast<int>(end - base);
}

// ---- Starting tweens -------------------------------------------------------

Tween Tweens::move(Object& target, Vec3 to, float duration) {
    std::uint32_t i = create(Kind::Move, &target, duration);
    slot(i).to = pack(to);
    return handle(i);
}

Tween Tweens::localMove(Object& target, Vec3 to, float duration) {
    std::uint32_t i = create(Kind::LocalMove, &target, duration);
    slot(i).to = pack(to);
    return handle(i);
}

Tween Tweens::moveY(Object& target, float y, float duration) {
    std::uint32_t i = create(Kind::MoveY, &target, duration);
    slot(i).to.x = y;
    return handle(i);
}

Tween Tweens::rotate(Object& target, Quat to, float duration) {
    std::uint32_t i = create(Kind::Rotate, &target, duration);
    // apply() interpolates between unit rotations and applyEnd() writes this value as it is, so it
    // is normalized once here.
    slot(i).to = pack(glm::normalize(to));
    return handle(i);
}

Tween Tweens::localRotate(Object& target, Quat to, float duration) {
    std::uint32_t i = create(Kind::LocalRotate, &target, duration);
    slot(i).to = pack(glm::normalize(to));
    return handle(i);
}

Tween Tweens::scale(Object& target, Vec3 to, float duration) {
    std::uint32_t i = create(Kind::Scale, &target, duration);
    slot(i).to = pack(to);
    return handle(i);
}

Tween Tweens::jump(Object& target, Vec3 to, float power, int jumps, float duration) {
    std::uint32_t i = create(Kind::Jump, &target, duration);
    Slot& s = slot(i);
    s.to = pack(to);
    s.power = power;
    // With 0 jumps the phase in apply() would stay 0 and the object would slide without leaving
    // the line.
    s.jumps = std::max(1, jumps);
    return handle(i);
}

Tween Tweens::localJump(Object& target, Vec3 to, float power, int jumps, float duration) {
    std::uint32_t i = create(Kind::LocalJump, &target, duration);
    Slot& s = slot(i);
    s.to = pack(to);
    s.power = power;
    s.jumps = std::max(1, jumps);
    return handle(i);
}

// For 4 swings and elasticity 1 the points end at 0.1, 0.3, 0.6 and 1, with offsets of 1, -0.75,
// 0.5 and 0 times the punch. total is the sum 1 + 2 + ... + n, which turns the growing swing
// lengths into shares of the duration.
void Tweens::buildPunch(Slot& s, Vec3 punch, int vibrato, float elasticity) {
    // Out along the punch, back past the start by `elasticity`, out again, each swing
    // weaker and slower than the last, and home.
    const int n = swingCount(vibrato, s.duration);
    float strength = glm::length(punch);
    const float decay = strength / static_cast<float>(n);
    const float total = static_cast<float>(n) * static_cast<float>(n + 1) / 2;
    float sum = 0;
    s.path.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        sum += static_cast<float>(k + 1);
        PathPoint& p = s.path[static_cast<std::size_t>(k)];
        // Set to exactly 1 instead of relying on the rounding of sum / total.
        p.end = k == n - 1 ? 1.0f : sum / total;
        if (k == n - 1)
            p.offset = Vec3(0);
        else if (k == 0)
            p.offset = punch;
        else if (k % 2 == 1)
            p.offset = -clampLength(punch, strength * elasticity);
        else
            p.offset = clampLength(punch, strength);
        strength -= decay;
    }
}

// Makes 2n - 2 range() calls on the engine's random source, all when the tween is created. Adding,
// dropping or reordering one changes the numbers that later users of that source get.
void Tweens::buildShake(Slot& s, float strength, int vibrato, float randomness, bool fadeOut) {
    // Each swing heads roughly opposite to the last, turned at random; with fade-out the
    // swings shrink and slow down towards the end.
    Random& random = engine_.random();
    const int n = swingCount(vibrato, s.duration);
    const float decay = strength / static_cast<float>(n);
    // Without fade-out the swings are equally long: 4 of them end at 0.25, 0.5, 0.75 and 1.
    const float total =
        fadeOut ? static_cast<float>(n) * static_cast<float>(n + 1) / 2 : static_cast<float>(n);
    float magnitude = strength;
    float sum = 0;
    float angle = random.range(0.0f, 360.0f);
    s.path.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        sum += fadeOut ? static_cast<float>(k + 1) : 1.0f;
        PathPoint& p = s.path[static_cast<std::size_t>(k)];
        p.end = k == n - 1 ? 1.0f : sum / total;
        if (k == n - 1) {
            p.offset = Vec3(0);
            break;
        }
        // Half a turn from the last direction, give or take the randomness; with a randomness of 0
        // the swings alternate along one line.
        if (k > 0) angle = angle - 180 + random.range(-randomness, randomness);
        Quat turn = angleAxis(random.range(-randomness, randomness), kUp);
        Vec3 dir(dmath::cos(angle * kDegToRad), dmath::sin(angle * kDegToRad), 0);
        // The direction lies in the XY plane; the turn about the up axis is what gives the swing a
        // part in Z.
        p.offset = turn * dir * magnitude;
        if (fadeOut) magnitude -= decay;
    }
}

Tween Tweens::punchScale(Object& target, Vec3 punch, float duration, int vibrato, float elasticity) {
    std::uint32_t i = create(Kind::Punch, &target, duration);
    // Has to follow create(): the number of swings comes from s.duration, where a NaN or negative
    // argument has become 0, which gives the shortest path of 2 points.
    buildPunch(slot(i), punch, vibrato, elasticity);
    return handle(i);
}

Tween Tweens::shakeScale(Object& target, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
    std::uint32_t i = create(Kind::Shake, &target, duration);
    buildShake(slot(i), strength, vibrato, randomness, fadeOut);
    return handle(i);
}

Tween Tweens::color(Component& target, ColorTweenable& value, Color to, float duration) {
    std::uint32_t i = create(Kind::Color, &target, duration);
    Slot& s = slot(i);
    // Holds the address of the ColorTweenable part, which may differ from the component's own, and
    // is cast back to exactly that type by kind. It is used only after the target's handle
    // resolves, so it must live as long as the target.
    s.value = &value;
    s.to = pack(to);
    return handle(i);
}

Tween Tweens::fill(Component& target, FillTweenable& value, float to, float duration) {
    std::uint32_t i = create(Kind::Fill, &target, duration);
    Slot& s = slot(i);
    s.value = &value;
    s.to.x = to;
    return handle(i);
}

Tween Tweens::to(const Handled* owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
    // Calling an empty std::function throws, so this is refused at the start. The handle returned
    // belongs to no tween, and its methods do nothing.
    if (!get || !set) {
        log::error("tween: a value tween needs both a getter and a setter; none was started");
        return Tween();
    }
    // Without an owner nothing ends the tween early except a kill, so whatever get and set refer
    // to must outlive it.
    std::uint32_t i = create(Kind::Float, owner, duration);
    Slot& s = slot(i);
    s.get = std::move(get);
    s.set = std::move(set);
    s.to.x = to;
    return handle(i);
}

} // namespace eng
