#pragma once
// The animator: float, bool and trigger parameters set by name, a small state machine that
// plays keyframed clips on the object and its children, and animation events that call
// operations of the object's components by name.
//
// A trigger stays set until a transition that tests it is taken; that transition consumes
// it. Transitions switch states at once (no cross-fade); at most one is taken per update.
// Each update: take a transition, advance the state's time, fire the events passed
// (each once per pass of its time, even when one update jumps over several), apply the clip.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_controller.h"
#include "engine/scene/component.h"

namespace eng {

enum class AnimatorUpdate {
    Normal,   // every frame with game time, after routines and before the late notifications
    Physics,  // every physics step, after the step's behaviours
    Unscaled, // every frame with real time
};

void registerAnimTypes();

class Animator final : public Cloneable<Animator, Component> {
public:
    AnimatorUpdate updateMode = AnimatorUpdate::Normal;

    const AnimatorController& controller() const { return controller_; }
    // Restarts from the default state with the parameters at their defaults.
    void setController(AnimatorController controller);

    // Unknown names, and names of another kind, log one warning each and change nothing.
    void setFloat(std::string_view name, float value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Jumps to a state at its start; an unknown name logs a warning.
    void play(std::string_view state);
    // Empty before the first update and for a controller without states.
    const std::string& currentState() const;
    // Seconds in the current state divided by its clip length.
    float normalizedTime() const;

    // One update; the engine calls it, tests may too.
    void step(float deltaTime);

    void onEnable() override;
    void onDisable() override;

private:
    friend void registerAnimTypes();
    // The same, in the shape scene events and animation events call.
    void setTriggerNamed(const std::string& name) { setTrigger(name); }
    void resetTriggerNamed(const std::string& name) { resetTrigger(name); }
    void playNamed(const std::string& state) { play(state); }

    struct Condition {
        int parameter = -1;
        AnimConditionMode mode = AnimConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int to = -1;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
    };
    struct State {
        int clip = -1;
        float speed = 1;
        std::vector<Transition> transitions;
    };
    struct Binding {
        Ref<Object> target;
        Ref<Component> colour;
        bool missing = false; // warned about once
    };

    void compile() const;
    void ensureCompiled() const {
        if (!compiled_) compile();
    }
    int paramIndex(std::string_view name, AnimParamType type, const char* use) const;
    void enter(int state);
    int pickTransition() const;
    bool passes(const Transition& t) const;
    void fireEvents(float from, float to);
    void sample();
    Binding& bind(int clip, int curve);
    void warnOnce(const std::string& key, const std::string& message) const;

    AnimatorController controller_;
    // Built from the controller on first use.
    mutable bool compiled_ = false;
    mutable std::vector<float> values_;
    mutable std::vector<State> states_;
    mutable std::vector<Transition> anyTransitions_;
    mutable std::vector<std::vector<Binding>> bindings_; // per clip, per curve
    mutable int defaultState_ = -1;
    mutable std::vector<std::string> warned_;

    int current_ = -1;
    float time_ = 0;
    int enterCount_ = 0;
};

} // namespace eng
