/*
 * Plays an animator controller's state machine on one object. setController() stores the data, and
 * the next use compiles its names into indices so that stepping needs no lookups of states or
 * parameters by name. Each step() takes at most one transition, advances the state's clock, fires
 * the clip events passed over and then writes the curves to transforms and colours. The compiled
 * states, values and bindings run parallel to the controller's own lists, so one index serves
 * both. Setters only change parameter values, which count when the next step picks a transition.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_service.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/tween/tweenable.h"

namespace eng {

namespace {
const char* kindName(AnimParamType t) {
    switch (t) {
    case AnimParamType::Float:
        return "float";
    case AnimParamType::Bool:
        return "bool";
    case AnimParamType::Trigger:
        return "trigger";
    }
    // Reached only for a value outside the enum.
    return "?";
}
// A frame that jumps over more loops than this fires only the latest ones.
constexpr int kMaxPassesPerUpdate = 64;
} // namespace

// The key, not the message, decides what counts as a repeat. Keys are kept until setController()
// clears them, so a fault met in every step is logged once per controller.
void Animator::warnOnce(const std::string& key, const std::string& message) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::warning("Animator on '" + object().name() + "': " + message);
}

// Const because the getters also compile on demand. It puts every parameter back to its default
// and forgets all curve bindings.
void Animator::compile() const {
    compiled_ = true;
    // Compiling only orders keys and events by time; the controller is this animator's own copy.
    auto& c = const_cast<AnimatorController&>(controller_);
    // Faults are only reported; the code below copes with a faulty controller by dropping or
    // replacing the broken parts.
    for (const std::string& fault : validate(c))
        warnOnce("fault:" + fault, fault);

    // One float per parameter, in the controller's order, whatever the type: a bool is 0 or 1 and
    // a trigger starts unset at 0.
    values_.clear();
    for (auto& p : c.parameters)
        values_.push_back(p.type == AnimParamType::Float  ? p.defaultFloat
                          : p.type == AnimParamType::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                          : 0.0f);
    for (auto& clip : c.clips) {
        // The sort is stable, so keys or events that share a time keep the order they were written
        // in.
        for (auto& curve : clip.curves)
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    // The first state of that name wins, as in play(); -1 when there is none.
    auto stateIndex = [&](const std::string& name) {
        for (size_t i = 0; i < c.states.size(); ++i)
            if (c.states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    auto paramOf = [&](const std::string& name) {
        for (size_t i = 0; i < c.parameters.size(); ++i)
            if (c.parameters[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // Broken transitions (unknown target or parameter) are dropped; validate() named them.
    auto build = [&](const std::vector<AnimTransition>& in) {
        std::vector<Transition> out;
        for (auto& t : in) {
            Transition b{stateIndex(t.to), {}, t.hasExitTime, t.exitTime};
            // A transition with neither an exit time nor a condition is dropped too, as it would
            // pass at once in every step.
            bool ok = b.to >= 0 && (t.hasExitTime || !t.conditions.empty());
            for (auto& cond : t.conditions) {
                int p = paramOf(cond.parameter);
                ok = ok && p >= 0;
                // An index of -1 can be stored here, but then ok is false and the whole transition
                // goes. Each condition that is kept therefore has a valid index, which passes()
                // and step() use unchecked.
                b.conditions.push_back({p, cond.mode, cond.threshold});
            }
            if (ok) out.push_back(std::move(b));
        }
        return out;
    };
    states_.clear();
    for (auto& s : c.states) {
        // Stays -1 for a state without a clip or with an unknown one; such a state still runs its
        // clock and transitions but animates nothing.
        int clip = -1;
        for (size_t i = 0; i < c.clips.size(); ++i)
            if (c.clips[i].name == s.clip) clip = static_cast<int>(i);
        states_.push_back({clip, s.speed, build(s.transitions)});
    }
    anyTransitions_ = build(c.anyStateTransitions);
    // One empty binding per curve of each clip, filled by bind() when the curve is first sampled.
    bindings_.assign(c.clips.size(), {});
    for (size_t i = 0; i < c.clips.size(); ++i)
        bindings_[i].resize(c.clips[i].curves.size());
    // An empty name means the first state, and an unknown name falls back to it as well. The
    // result is -1 only when there are no states, a case step() leaves early.
    defaultState_ = c.defaultState.empty() ? (states_.empty() ? -1 : 0) : stateIndex(c.defaultState);
    if (defaultState_ < 0 && !states_.empty()) defaultState_ = 0;
}

// No state is current afterwards, so the next step() starts in the new default state unless play()
// is called first.
void Animator::setController(AnimatorController controller) {
    controller_ = std::move(controller);
    compiled_ = false;
    warned_.clear();
    current_ = -1;
    time_ = 0;
}

// Returns the parameter's index, or -1 with a warning if the name is unknown or has another type.
// Compiling first makes sure values_ has an entry for the index returned.
int Animator::paramIndex(std::string_view name, AnimParamType type, const char* use) const {
    ensureCompiled();
    for (size_t i = 0; i < controller_.parameters.size(); ++i) {
        const AnimParameter& p = controller_.parameters[i];
        if (p.name != name) continue;
        if (p.type == type) return static_cast<int>(i);
        // The key holds the use, so reading and writing the same parameter as the same wrong type
        // gives one warning between them.
        warnOnce(std::string(use) + ":" + std::string(name), "parameter '" + std::string(name) + "' is a " +
                                                                 kindName(p.type) + ", not a " +
                                                                 kindName(type));
        return -1;
    }
    warnOnce("missing:" + std::string(name), "there is no parameter '" + std::string(name) + "'");
    return -1;
}

void Animator::setFloat(std::string_view name, float value) {
    if (int i = paramIndex(name, AnimParamType::Float, "float"); i >= 0) values_[i] = value;
}
void Animator::setBool(std::string_view name, bool value) {
    if (int i = paramIndex(name, AnimParamType::Bool, "bool"); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}
// Stays set until a taken transition that tests it clears it, or resetTrigger() does. Setting it
// twice before that counts once.
void Animator::setTrigger(std::string_view name) {
    if (int i = paramIndex(name, AnimParamType::Trigger, "trigger"); i >= 0) values_[i] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = paramIndex(name, AnimParamType::Trigger, "trigger"); i >= 0) values_[i] = 0;
}
float Animator::getFloat(std::string_view name) const {
    int i = paramIndex(name, AnimParamType::Float, "float");
    return i >= 0 ? values_[i] : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
    int i = paramIndex(name, AnimParamType::Bool, "bool");
    return i >= 0 && values_[i] != 0;
}
bool Animator::isTriggerSet(std::string_view name) const {
    int i = paramIndex(name, AnimParamType::Trigger, "trigger");
    return i >= 0 && values_[i] != 0;
}
// Matches the name whatever the type and logs nothing, so it suits a check for an optional
// parameter.
bool Animator::hasParameter(std::string_view name) const {
    for (auto& p : controller_.parameters)
        if (p.name == name) return true;
    return false;
}

// Enters the state at once, from time 0 even if it is already current. An unknown name leaves the
// running state as it is.
void Animator::play(std::string_view state) {
    ensureCompiled();
    for (size_t i = 0; i < controller_.states.size(); ++i)
        if (controller_.states[i].name == state) return enter(static_cast<int>(i));
    warnOnce("state:" + std::string(state), "there is no state '" + std::string(state) + "'");
}

const std::string& Animator::currentState() const {
    // Static because a reference is returned, which must outlive the call when no state is
    // current.
    static const std::string none;
    return current_ >= 0 ? controller_.states[static_cast<size_t>(current_)].name : none;
}

// Time in clip lengths, not wrapped or clamped: 5 seconds into a 2 second clip gives 2.5, looping
// or not. Without a clip length it is 0 on entry and 1 once time has passed, so an exit time of 1
// is met in the step after the first.
float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    int clip = states_[static_cast<size_t>(current_)].clip;
    float length = clip >= 0 ? controller_.clips[static_cast<size_t>(clip)].length : 0;
    return length > 0 ? time_ / length : (time_ > 0 ? 1.0f : 0.0f);
}

// The count goes up even when a state is entered again, so step() and fireEvents() notice a
// restart of the same state, which comparing current_ would miss.
void Animator::enter(int state) {
    current_ = state;
    time_ = 0;
    ++enterCount_;
}

// Needs a current state, whose time the exit test reads. The exit time and every condition must
// hold; with no conditions the exit time alone decides.
bool Animator::passes(const Transition& t) const {
    if (t.hasExitTime) {
        float n = normalizedTime();
        int clip = states_[static_cast<size_t>(current_)].clip;
        bool loop = clip >= 0 && controller_.clips[static_cast<size_t>(clip)].loop;
        bool reached = n >= t.exitTime || (loop && t.exitTime < 1 && n - std::floor(n) >= t.exitTime);
        if (!reached) return false;
    }
    for (const Condition& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimConditionMode::If:
            ok = v != 0;
            break;
        case AnimConditionMode::IfNot:
            ok = v == 0;
            break;
        case AnimConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case AnimConditionMode::Less:
            ok = v < c.threshold;
            break;
        // The comparison is exact, so a float built up in small steps can miss its threshold: ten
        // additions of 0.1f give slightly more than 1.
        case AnimConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case AnimConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Any-state transitions come before the state's own, each list in order, and the first that passes
// wins. One int carries both: 0 and up is an index into the state's own list, -1 means none, and
// -2 - i is any-state entry i. Entry 3 comes back as -5, which step() turns into -2 - (-5) = 3.
int Animator::pickTransition() const {
    for (size_t i = 0; i < anyTransitions_.size(); ++i)
        if (anyTransitions_[i].to != current_ && passes(anyTransitions_[i])) return -2 - static_cast<int>(i);
    const auto& own = states_[static_cast<size_t>(current_)].transitions;
    for (size_t i = 0; i < own.size(); ++i)
        if (passes(own[i])) return static_cast<int>(i);
    return -1;
}

// Transitions are tested before time advances, so they see the time reached by the previous step.
void Animator::step(float deltaTime) {
    ensureCompiled();
    if (states_.empty()) return;
    if (current_ < 0) enter(defaultState_);

    if (int pick = pickTransition(); pick != -1) {
        const Transition& t =
            pick >= 0 ? states_[static_cast<size_t>(current_)].transitions[static_cast<size_t>(pick)]
                      : anyTransitions_[static_cast<size_t>(-2 - pick)];
        // The transition taken uses up the triggers it tested; no other transition sees them.
        for (const Condition& c : t.conditions)
            if (controller_.parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
                values_[static_cast<size_t>(c.parameter)] = 0;
        enter(t.to);
    }

    // Looked up after the transition: a state entered just now gets this step's full delta from
    // time 0, and no time is carried over from the old one.
    const State& s = states_[static_cast<size_t>(current_)];
    float from = time_;
    time_ += deltaTime * s.speed;
    int entered = enterCount_;
    fireEvents(from, time_);
    // An event may have deactivated the object or switched the state; the state's own
    // update then belongs to the next step.
    if (entered != enterCount_ || !isActiveAndEnabled()) return;
    sample();
}

// Fires the events in the half-open span [from, to), so an event exactly on a step's end fires in
// the next step and not twice. Time that stands still or runs backwards fires nothing.
void Animator::fireEvents(float from, float to) {
    if (!(to > from)) return;
    int clipIndex = states_[static_cast<size_t>(current_)].clip;
    if (clipIndex < 0) return;
    const AnimClip& clip = controller_.clips[static_cast<size_t>(clipIndex)];
    if (clip.events.empty()) return;
    float length = clip.length;
    // A clip that doesn't loop has only pass 0, with event times used as they are.
    long first = 0, last = 0;
    if (clip.loop && length > 0) {
        // Clamped so that a clip of next to no length cannot count passes past what a long holds.
        auto passOf = [length](float t) {
            return static_cast<long>(std::clamp(std::floor(static_cast<double>(t) / length), -1e15, 1e15));
        };
        first = passOf(from);
        last = passOf(to);
        // A jump from pass 0 to pass 1000 starts at pass 936.
        first = std::max(first, last - kMaxPassesPerUpdate);
    }
    int entered = enterCount_;
    for (long pass = first; pass <= last; ++pass) {
        for (const AnimEvent& e : clip.events) {
            // Event time on the state's unwrapped clock. With a length of 2 and an event at 0.5, a
            // step from 3.9 to 4.6 covers passes 1 and 2: 2.5 is already past, 4.5 fires.
            float at = static_cast<float>(pass) * length + e.time;
            if (at < from || at >= to) continue;
            // Every component on the object that knows the operation receives the event.
            std::vector<Ref<Component>> receivers;
            // The receivers are collected first because an operation may add or remove components,
            // which would upset a loop over the live list.
            for (auto& c : object().components())
                receivers.emplace_back(c.get());
            bool received = false;
            for (auto& r : receivers) {
                Component* c = r.get();
                if (!c || c->destroyed()) continue;
                const TypeInfo* type = registry().typeOf(*c);
                const OpInfo* op = type ? type->op(e.operation) : nullptr;
                if (!op) continue;
                received = true;
                OpArg arg;
                switch (op->arg) {
                case ArgKind::None:
                    break;
                case ArgKind::Bool:
                    // Events carry no bool argument, so any int other than 0 counts as true.
                    arg = e.intArgument != 0;
                    break;
                case ArgKind::Int:
                    arg = e.intArgument;
                    break;
                case ArgKind::Float:
                    arg = e.floatArgument;
                    break;
                case ArgKind::String:
                    arg = e.stringArgument;
                    break;
                }
                invokeOperation(*c, e.operation, arg);
            }
            if (!received)
                warnOnce("event:" + e.operation, "clip '" + clip.name + "' calls '" + e.operation +
                                                     "', which no component on the object has");
            // The remaining events belong to a state that was left or restarted, or to an animator
            // now switched off, so they are given up.
            if (entered != enterCount_ || !isActiveAndEnabled()) return;
        }
    }
}

// Finds what a curve drives and caches it. A failed lookup is remembered as missing and not tried
// again until the controller is recompiled; a target that has gone is looked up afresh.
Animator::Binding& Animator::bind(int clip, int curve) {
    Binding& b = bindings_[static_cast<size_t>(clip)][static_cast<size_t>(curve)];
    if (b.target || b.missing) return b;
    const AnimClip& c = controller_.clips[static_cast<size_t>(clip)];
    const AnimCurve& cv = c.curves[static_cast<size_t>(curve)];
    Transform* t = cv.path.empty() ? &transform() : transform().find(cv.path);
    if (!t) {
        b.missing = true;
        warnOnce("path:" + cv.path, "clip '" + c.name + "' animates '" + cv.path + "', which is not a child");
        return b;
    }
    b.target = Ref<Object>(t->object());
    if (cv.property == AnimProperty::Color) {
        // The first component that can take a colour is used, in the object's component order.
        for (auto& comp : t->object().components())
            if (dynamic_cast<ColorTweenable*>(comp.get())) {
                b.colour = Ref<Component>(comp.get());
                break;
            }
        if (!b.colour) {
            b.missing = true;
            warnOnce("colour:" + cv.path, "clip '" + c.name + "' animates the colour of '" +
                                              (cv.path.empty() ? object().name() : cv.path) +
                                              "', which has no colour");
        }
    }
    return b;
}

// Writes the pose for the current time. Only properties with a curve that has keys are touched;
// the rest keep what they had, including values left by an earlier state.
void Animator::sample() {
    int clipIndex = states_[static_cast<size_t>(current_)].clip;
    if (clipIndex < 0) return;
    const AnimClip& clip = controller_.clips[static_cast<size_t>(clipIndex)];
    float t = time_;
    if (clip.length <= 0) {
        t = 0;
    } else if (clip.loop) {
        // fmod keeps the sign, so a negative speed needs the shift: with a length of 2, time 5
        // gives 1, and -0.5 becomes 1.5.
        t = std::fmod(t, clip.length);
        if (t < 0) t += clip.length;
    } else {
        // Past its end, a clip that doesn't loop holds its last pose while time_ runs on.
        t = std::clamp(t, 0.0f, clip.length);
    }
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const AnimCurve& curve = clip.curves[i];
        if (curve.keys.empty()) continue;
        Binding& b = bind(clipIndex, static_cast<int>(i));
        // Null for a path marked missing as well, so such a curve is skipped in every step.
        Object* target = b.target.get();
        if (!target) {
            // The child went away; look it up again next time, quietly.
            b.target = nullptr;
            continue;
        }
        Transform& tr = target->transform();
        switch (curve.property) {
        case AnimProperty::Position:
            tr.setLocalPosition(sampleVec3(curve, t));
            break;
        case AnimProperty::Rotation:
            tr.setLocalRotation(fromEuler(sampleVec3(curve, t)));
            break;
        case AnimProperty::Scale:
            tr.setLocalScale(sampleVec3(curve, t));
            break;
        case AnimProperty::Color:
            if (auto* c = dynamic_cast<ColorTweenable*>(b.colour.get()))
                c->setTweenColor(sampleColor(curve, t));
            break;
        }
    }
}

// Enabling starts over from the default state, but parameter values are left as they were.
void Animator::onEnable() {
    current_ = -1;
    time_ = 0;
    engine().service<AnimatorService>().add(*this);
}

void Animator::onDisable() {
    // The service is only looked up here, and removal is skipped when there is none.
    if (auto* s = engine().findService<AnimatorService>()) s->remove(*this);
}

} // namespace eng
