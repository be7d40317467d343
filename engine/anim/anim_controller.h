#pragma once
// An animator controller as plain data, so a scene file can spell it out: parameters,
// clips of keyframed curves with events, and states joined by transitions.

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace eng {

enum class AnimParamType { Float, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};

enum class AnimProperty { Position, Rotation, Scale, Color };
enum class AnimInterpolation { Linear, Smooth };

// Position and scale keys are local values; rotation keys are local Euler angles in degrees,
// blended per angle so that a clip can spin past 360. Colour keys use `color`.
struct AnimKey {
    float time = 0;
    Vec3 value{0};
    Color color;
};

struct AnimCurve {
    std::string path; // child of the animated object by "a/b" names; empty: the object itself
    AnimProperty property = AnimProperty::Position;
    AnimInterpolation interpolation = AnimInterpolation::Linear;
    std::vector<AnimKey> keys;
};

// Calls the named operation on every component of the animated object that has one. The
// argument handed over is the one of the kind the operation takes.
struct AnimEvent {
    float time = 0;
    std::string operation;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
};

struct AnimClip {
    std::string name;
    float length = 1; // seconds
    bool loop = false;
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events;
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If / IfNot test a bool or a set trigger; the others compare a float with the threshold.
struct AnimCondition {
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    std::string to;
    std::vector<AnimCondition> conditions;
    // With an exit time the transition also waits until the state's normalised time (1 = one
    // clip length) reaches it; in a looping state a value below 1 is met once in every loop.
    bool hasExitTime = false;
    float exitTime = 1;
};

struct AnimState {
    std::string name;
    std::string clip; // empty: a state that animates nothing
    float speed = 1;
    std::vector<AnimTransition> transitions;
};

struct AnimatorController {
    std::vector<AnimParameter> parameters;
    std::vector<AnimClip> clips;
    std::vector<AnimState> states;
    std::string defaultState; // empty: the first state
    // Taken from whichever state is current (never into the state that is already current).
    std::vector<AnimTransition> anyStateTransitions;
};

// Faults of a controller, each naming the element; empty when it is sound.
std::vector<std::string> validate(const AnimatorController& controller);

// Value of a curve at a time (clamped to its first and last keys). Needs at least one key.
Vec3 sampleVec3(const AnimCurve& curve, float time);
Color sampleColor(const AnimCurve& curve, float time);

} // namespace eng
