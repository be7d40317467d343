/*
 * Gives the type registry the text names of the animation enums, the fields of the controller
 * structs and the animator component, so that controllers can be written as data and animator
 * operations called by name. Enums are registered first, then structs from the inside out (key,
 * curve, clip; condition, transition, state), and the component last. The strings are the outward
 * names, so changing one changes the data format, while renaming only the C++ member does not.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/scene/registry.h"

namespace eng {

// Later calls return at the guard, so several callers may ask for the registration without adding
// a type twice. Animator declares this function a friend, which lets it take the addresses of
// private members such as controller_ and playNamed.
void registerAnimTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = registry();
    r.addEnum<AnimParamType>("AnimParamType", {{"Float", AnimParamType::Float},
                                               {"Bool", AnimParamType::Bool},
                                               {"Trigger", AnimParamType::Trigger}});
    r.addEnum<AnimProperty>("AnimProperty", {{"Position", AnimProperty::Position},
                                             {"Rotation", AnimProperty::Rotation},
                                             {"Scale", AnimProperty::Scale},
                                             {"Color", AnimProperty::Color}});
    r.addEnum<AnimInterpolation>(
        "AnimInterpolation", {{"Linear", AnimInterpolation::Linear}, {"Smooth", AnimInterpolation::Smooth}});
    r.addEnum<AnimConditionMode>("AnimConditionMode", {{"If", AnimConditionMode::If},
                                                       {"IfNot", AnimConditionMode::IfNot},
                                                       {"Greater", AnimConditionMode::Greater},
                                                       {"Less", AnimConditionMode::Less},
                                                       {"Equals", AnimConditionMode::Equals},
                                                       {"NotEqual", AnimConditionMode::NotEqual}});
    r.addEnum<AnimatorUpdate>("AnimatorUpdate", {{"Normal", AnimatorUpdate::Normal},
                                                 {"Physics", AnimatorUpdate::Physics},
                                                 {"Unscaled", AnimatorUpdate::Unscaled}});
    r.addStruct<AnimParameter>("AnimParameter")
        .field("name", &AnimParameter::name)
        .field("type", &AnimParameter::type)
        .field("defaultFloat", &AnimParameter::defaultFloat)
        .field("defaultBool", &AnimParameter::defaultBool);
    // Every key has both value and color; the property of the curve that holds it decides which
    // one is sampled.
    r.addStruct<AnimKey>("AnimKey")
        .field("time", &AnimKey::time)
        .field("value", &AnimKey::value)
        .field("color", &AnimKey::color);
    r.addStruct<AnimCurve>("AnimCurve")
        .field("path", &AnimCurve::path)
        .field("property", &AnimCurve::property)
        .field("interpolation", &AnimCurve::interpolation)
        .field("keys", &AnimCurve::keys);
    r.addStruct<AnimEvent>("AnimEvent")
        .field("time", &AnimEvent::time)
        .field("operation", &AnimEvent::operation)
        .field("intArgument", &AnimEvent::intArgument)
        .field("floatArgument", &AnimEvent::floatArgument)
        .field("stringArgument", &AnimEvent::stringArgument);
    r.addStruct<AnimClip>("AnimClip")
        .field("name", &AnimClip::name)
        .field("length", &AnimClip::length)
        .field("loop", &AnimClip::loop)
        .field("curves", &AnimClip::curves)
        .field("events", &AnimClip::events);
    r.addStruct<AnimCondition>("AnimCondition")
        .field("parameter", &AnimCondition::parameter)
        .field("mode", &AnimCondition::mode)
        .field("threshold", &AnimCondition::threshold);
    // The target stays a name here and Animator::compile() turns it into an index, so states may
    // refer to each other in any order.
    r.addStruct<AnimTransition>("AnimTransition")
        .field("to", &AnimTransition::to)
        .field("conditions", &AnimTransition::conditions)
        .field("hasExitTime", &AnimTransition::hasExitTime)
        .field("exitTime", &AnimTransition::exitTime);
    r.addStruct<AnimState>("AnimState")
        .field("name", &AnimState::name)
        .field("clip", &AnimState::clip)
        .field("speed", &AnimState::speed)
        .field("transitions", &AnimState::transitions);
    r.addStruct<AnimatorController>("AnimatorController")
        .field("parameters", &AnimatorController::parameters)
        .field("clips", &AnimatorController::clips)
        .field("states", &AnimatorController::states)
        .field("defaultState", &AnimatorController::defaultState)
        .field("anyStateTransitions", &AnimatorController::anyStateTransitions);
    // The controller field points at the private member and so bypasses setController(); compiling
    // on first use picks up whatever was loaded before then. The operations use the Named
    // wrappers, which take a std::string where the public methods take a string_view. Floats and
    // bools have no operation in this list.
    r.add<Animator>("Animator")
        .field("controller", &Animator::controller_)
        .field("updateMode", &Animator::updateMode)
        .op("SetTrigger", &Animator::setTriggerNamed)
        .op("ResetTrigger", &Animator::resetTriggerNamed)
        .op("Play", &Animator::playNamed);
}

} // namespace eng
