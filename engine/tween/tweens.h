#pragma once
// The tween engine: one per-engine service that owns every running tween.
//
// Tweens live in pooled slots and are named by small handles (slot + generation), so
// starting one allocates nothing once the pool has grown to the game's peak, and
// advancing them never allocates. Every tween has a target (an object for transform
// tweens, a component for colour and fill tweens); when the target is destroyed the
// tween ends without its completion callback. Start values are read when the tween
// first advances (after its delay), so a tween always starts from where its target is.
//
// Each tween advances either in frames (by the frame's delta time, after the routines)
// or in physics steps (by the fixed step, after the behaviours' physics-step work).
// New tweens take the service's default mode; changing the default leaves running
// tweens as they are. Tweens on one target run in creation order, so when several act
// on the same value the newest one has the last word in each pass.
//
// Game code normally goes through the free functions in engine/tween/tween.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/slot_pool.h"
#include "engine/scene/ref.h"
#include "engine/scene/service.h"
#include "engine/tween/ease.h"
#include "engine/tween/tweenable.h"

namespace eng {

class Engine;
class Object;
class Component;
class Tweens;

enum class UpdateMode : std::uint8_t { Frame, Physics };

// A handle to one tween. It empties when the tween completes or is killed; every call on
// an empty handle does nothing. Do not keep one past the engine that made it.
class Tween {
public:
    Tween() = default;
    explicit operator bool() const { return active(); }
    bool active() const;

    // Chained settings, meant right after the start call.
    Tween& ease(Ease ease);
    Tween& onComplete(std::function<void()> callback);
    Tween& setDelay(float seconds);
    Tween& setUpdate(UpdateMode mode);
    // Frame-mode tweens then advance by real time, unaffected by the time scale.
    Tween& setUnscaled(bool unscaled = true);

    // Ends the tween now; with `complete` it jumps to its end value and runs its callback.
    void kill(bool complete = false);

private:
    friend class Tweens;
    Tween(Tweens* service, std::uint32_t index, std::uint32_t generation)
        : service_(service), index_(index), generation_(generation) {}
    Tweens* service_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class Tweens : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kTweens;
    explicit Tweens(Engine& engine);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Transform tweens; the target is the object.
    Tween move(Object& target, Vec3 to, float duration);
    Tween localMove(Object& target, Vec3 to, float duration);
    // World height only; x and z stay free for other tweens and code.
    Tween moveY(Object& target, float y, float duration);
    // Rotations take the shortest way round.
    Tween rotate(Object& target, Quat to, float duration);
    Tween rotate(Object& target, Vec3 eulerDegrees, float duration) {
        return rotate(target, fromEuler(eulerDegrees), duration);
    }
    Tween localRotate(Object& target, Quat to, float duration);
    Tween localRotate(Object& target, Vec3 eulerDegrees, float duration) {
        return localRotate(target, fromEuler(eulerDegrees), duration);
    }
    Tween scale(Object& target, Vec3 to, float duration);
    // Hops `jumps` times, each peaking `power` above the straight path; ends exactly on `to`.
    Tween jump(Object& target, Vec3 to, float power, int jumps, float duration);
    Tween localJump(Object& target, Vec3 to, float power, int jumps, float duration);
    // Springs the scale out by `punch` and back, about `vibrato` times a second, each swing
    // back reaching `elasticity` of the way out; ends exactly on the starting scale.
    Tween punchScale(Object& target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    // Shakes the scale by up to `strength`, `vibrato` times a second, each direction turned
    // up to `randomness` degrees from the opposite of the last; `fadeOut` calms it towards
    // the end. Ends exactly on the starting scale. Directions come from the engine's Random.
    Tween shakeScale(Object& target, float duration, float strength = 1, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);

    // Colour and fill tweens; the target is the component, which must implement the interface.
    Tween color(Component& target, ColorTweenable& value, Color to, float duration);
    Tween fill(Component& target, FillTweenable& value, float to, float duration);

    // Anything else: reads the start with `get`, writes each step with `set`. With an owner
    // (an object or a component) the tween ends quietly when the owner goes and can be
    // queried and killed through it; without one it runs to its end.
    Tween to(const Handled* owner, std::function<float()> get, std::function<void(float)> set, float to,
             float duration);

    // Counts tweens still waiting on their delay too.
    bool isTweening(const Handled& target) const;
    // Returns how many were killed. With `complete` each jumps to its end and runs its callback.
    int kill(const Handled& target, bool complete = false);
    void killAll(bool complete = false);

    void setDefaultUpdate(UpdateMode mode) { defaultMode_ = mode; }
    UpdateMode defaultUpdate() const { return defaultMode_; }
    std::size_t activeCount() const { return modeCount_[0] + modeCount_[1]; }

    void onStage(Stage stage) override;
    // Advances every tween of one mode by `dt`; the stages call this.
    void advance(UpdateMode mode, double dt, double unscaledDt);

private:
    friend class Tween;
    enum class Kind : std::uint8_t {
        Move,
        LocalMove,
        MoveY,
        Rotate,
        LocalRotate,
        Scale,
        Jump,
        LocalJump,
        Punch,
        Shake,
        Color,
        Fill,
        Float
    };
    // A dead tween has ended but still sits in the active list; the next pass frees its slot.
    enum class State : std::uint8_t { Active, Dead };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    struct PathPoint {
        Vec3 offset; // from the start value
        float end;   // share of the duration at which this point is reached
    };
    struct Slot {
        State state = State::Dead;
        bool linked = false; // in its target's list
        Kind kind = Kind::Move;
        UpdateMode mode = UpdateMode::Frame;
        Ease ease = kDefaultEase;
        bool started = false;
        bool unscaled = false;
        std::uint16_t segment = 0; // path cursor for punch and shake
        detail::HandleId target;   // generation 0: no target
        float duration = 0;
        double elapsed = 0; // counted like every other engine timer (see isDue)
        double delay = 0;
        int jumps = 1;
        float power = 0;
        Vec4 from{0}, to{0}; // positions and scales in xyz, rotations as quaternion xyzw, colours rgba
        std::uint32_t prev = kNone, next = kNone; // the target's list
        void* value = nullptr;                    // the ColorTweenable or FillTweenable
        std::function<void()> onComplete;
        std::vector<PathPoint> path;
        std::function<float()> get;
        std::function<void(float)> set;
    };
    struct TargetList {
        std::uint32_t generation = 0;
        std::uint32_t head = kNone, tail = kNone;
        std::uint32_t count = 0;
    };

    struct SlotId {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };
    Slot& slot(std::uint32_t index) { return slots_[index]; }
    const Slot& slot(std::uint32_t index) const { return slots_[index]; }

    std::uint32_t create(Kind kind, const Handled* target, float duration);
    Tween handle(std::uint32_t index) { return Tween(this, index, slots_.idOf(index).generation); }
    Slot* live(std::uint32_t index, std::uint32_t generation);
    void link(std::uint32_t index);
    void unlink(std::uint32_t index);
    void retire(std::uint32_t index);
    void release(std::uint32_t index);
    Handled* resolveTarget(const Slot& s) const;
    bool startUp(Slot& s, Handled* target);
    bool apply(Slot& s, Handled* target, float t);
    bool applyEnd(Slot& s, Handled* target);
    // Jumps a retired tween to its end and runs its callback, if its target is still there.
    void complete(std::uint32_t index);
    // Ends the tweens listed in scratch_ from `base` on (all retired first, so callbacks that
    // start tweens keep them) and drops them from the list; returns how many there were.
    int endFrom(std::size_t base, bool complete);
    void runCallback(Slot& s);
    void buildPunch(Slot& s, Vec3 punch, int vibrato, float elasticity);
    void buildShake(Slot& s, float strength, int vibrato, float randomness, bool fadeOut);

    Engine& engine_;
    // Stable slots: a reference to one stays valid while user code (callbacks, setters)
    // starts new tweens.
    SlotPool<Slot, SlotId, SlotStorage::Stable> slots_;
    std::vector<std::uint32_t> active_; // creation order; dead ones are dropped by the next pass
    std::vector<TargetList> targets_;   // by handle index of the target
    std::vector<std::uint32_t> scratch_;
    std::size_t modeCount_[2] = {0, 0};
    UpdateMode defaultMode_ = UpdateMode::Frame;
};

} // namespace eng
