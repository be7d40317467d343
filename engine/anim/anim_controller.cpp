/*
 * Evaluates keyed curves at a given time and checks a controller's data for mistakes. Sampling
 * works in Vec4 for vectors and colours alike, and the two public samplers convert the result.
 * Validation gathers the declared names first, then tests every reference against them, and
 * returns all the faults it finds as text; an empty list means none were found.
 */
#include "engine/anim/anim_controller.h"

#include <algorithm>
#include <set>

namespace eng {

namespace {

Vec4 keyValue(const AnimKey& k, bool colour) {
    return colour ? toVec4(k.color) : Vec4(k.value, 0);
}

// Smooth curves use Catmull-Rom slopes inside and flat ends, so a two-key curve eases in and out.
Vec4 slope(const std::vector<AnimKey>& keys, size_t i, bool colour) {
    // For keys at times 0, 1 and 3 with values 0, 2 and 6, the middle slope is (6 - 0) / 3 = 2 per
    // unit of time.
    if (i == 0 || i + 1 >= keys.size()) return Vec4(0);
    float span = keys[i + 1].time - keys[i - 1].time;
    if (span <= 0) return Vec4(0);
    return (keyValue(keys[i + 1], colour) - keyValue(keys[i - 1], colour)) / span;
}

// Keys must be in ascending time order, since the search below is binary. Times outside the keys
// hold the first or last value, and a curve without keys gives zero.
Vec4 sample(const AnimCurve& curve, float time, bool colour) {
    const auto& keys = curve.keys;
    if (keys.empty()) return Vec4(0);
    if (time <= keys.front().time) return keyValue(keys.front(), colour);
    if (time >= keys.back().time) return keyValue(keys.back(), colour);
    // Finds the first key strictly later than time. The early returns above leave a key on both
    // sides, so i0 is valid; a time exactly on a middle key starts that key's segment with s = 0.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimKey& k) { return t < k.time; });
    size_t i1 = static_cast<size_t>(next - keys.begin());
    size_t i0 = i1 - 1;
    const AnimKey& a = keys[i0];
    const AnimKey& b = keys[i1];
    float h = b.time - a.time;
    if (h <= 0) return keyValue(b, colour);
    float s = (time - a.time) / h;
    Vec4 p0 = keyValue(a, colour), p1 = keyValue(b, colour);
    if (curve.interpolation == AnimInterpolation::Linear) return p0 + (p1 - p0) * s;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights. Slopes are per unit of time, so they are scaled by h to fit the 0..1
    // range of s. Between two keys valued 0 and 10, s = 0.25 gives h01 = 0.15625 and so 1.5625,
    // where linear gives 2.5.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return p0 * h00 + slope(keys, i0, colour) * (h10 * h) + p1 * h01 + slope(keys, i1, colour) * (h11 * h);
}

const AnimParameter* findParam(const AnimatorController& c, const std::string& name) {
    for (auto& p : c.parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void checkTransitions(const AnimatorController& c, const std::vector<AnimTransition>& list,
                      const std::string& where, const std::set<std::string>& states,
                      std::vector<std::string>& faults) {
    for (size_t i = 0; i < list.size(); ++i) {
        const AnimTransition& t = list[i];
        std::string at = where + " transition " + std::to_string(i);
        if (!states.count(t.to)) faults.push_back(at + " goes to unknown state '" + t.to + "'");
        if (t.conditions.empty() && !t.hasExitTime)
            faults.push_back(at + " has neither a condition nor an exit time");
        for (auto& cond : t.conditions) {
            const AnimParameter* p = findParam(c, cond.parameter);
            if (!p) {
                faults.push_back(at + " tests unknown parameter '" + cond.parameter + "'");
                // The checks below need the parameter's type.
                continue;
            }
            bool truthTest = cond.mode == AnimConditionMode::If || cond.mode == AnimConditionMode::IfNot;
            if (p->type == AnimParamType::Float && truthTest)
                faults.push_back(at + " tests float '" + p->name + "' as a bool");
            if (p->type != AnimParamType::Float && !truthTest)
                faults.push_back(at + " compares '" + p->name + "', which is not a float, with a number");
            // A trigger passes the truth-test check above, so this mode needs its own.
            if (p->type == AnimParamType::Trigger && cond.mode == AnimConditionMode::IfNot)
                faults.push_back(at + " waits for trigger '" + p->name + "' to be unset");
        }
    }
}

} // namespace

Vec3 sampleVec3(const AnimCurve& curve, float time) {
    return Vec3(sample(curve, time, false));
}

Color sampleColor(const AnimCurve& curve, float time) {
    return toColor(sample(curve, time, true));
}

std::vector<std::string> validate(const AnimatorController& c) {
    std::vector<std::string> faults;
    std::set<std::string> names;
    for (auto& p : c.parameters)
        if (!names.insert(p.name).second) faults.push_back("parameter '" + p.name + "' is declared twice");
    std::set<std::string> clips;
    for (auto& clip : c.clips) {
        std::string at = "clip '" + clip.name + "'";
        if (!clips.insert(clip.name).second) faults.push_back(at + " is declared twice");
        // Written as a negation so that a NaN length is reported as well.
        if (!(clip.length >= 0)) faults.push_back(at + " has a negative length");
        for (size_t i = 0; i < clip.curves.size(); ++i)
            if (clip.curves[i].keys.empty())
                faults.push_back(at + " curve " + std::to_string(i) + " ('" + clip.curves[i].path +
                                 "') has no keys");
        for (auto& e : clip.events) {
            if (e.operation.empty()) faults.push_back(at + " has an event without an operation");
            // Both ends are allowed: in a clip of length 2, an event at 2 passes and one at 2.1 is
            // a fault.
            if (e.time < 0 || e.time > clip.length)
                faults.push_back(at + " event '" + e.operation + "' lies outside the clip");
        }
    }
    // Complete before any transition is checked, so a state may lead to one declared after it.
    std::set<std::string> states;
    for (auto& s : c.states)
        if (!states.insert(s.name).second) faults.push_back("state '" + s.name + "' is declared twice");
    // An empty default state is accepted, as is a state with an empty clip name below.
    if (!c.defaultState.empty() && !states.count(c.defaultState))
        faults.push_back("default state '" + c.defaultState + "' does not exist");
    for (auto& s : c.states) {
        if (!s.clip.empty() && !clips.count(s.clip))
            faults.push_back("state '" + s.name + "' plays unknown clip '" + s.clip + "'");
        checkTransitions(c, s.transitions, "state '" + s.name + "'", states, faults);
    }
    checkTransitions(c, c.anyStateTransitions, "any-state", states, faults);
    return faults;
}

} // namespace eng
