/*
 * Drives the animator by hand through small controllers built in code, and checks which state it
 * is in, which events reached the object and what the curves did to transforms and colours.
 * Calling step() directly lets each test choose the exact time passed. One test leaves the
 * stepping to the engine's frames and physics, others check validation and the loading of
 * controllers from scene files. In each step a transition is tested first, then time advances in
 * the resulting state, and many of the expected values rest on that order.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim_service.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "engine/tween/tweenable.h"
#include "engine/ui/graphics.h"
#include "tests/engine/registry_walk.h"

using namespace eng;

namespace {

// Writes down the animation events it receives.
struct Receiver : Cloneable<Receiver, Behaviour> {
    // Calls in the order they arrived; tests clear the list between phases.
    std::vector<std::string> calls;
    void hit() { calls.push_back("Hit"); }
    void footstep(int foot) { calls.push_back("Foot" + std::to_string(foot)); }
    // Records the call before switching the object off, so the test can see that it ran and that
    // nothing came after it.
    void hide() {
        calls.push_back("Hide");
        object().setActive(false);
    }
};

// A colour holder that is not a UI graphic, to show that colour curves work on a component through
// the ColorTweenable interface.
struct Tint : Cloneable<Tint, Component>, ColorTweenable {
    Color color;
    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
};

// Events find their method by these registered names, not by the C++ ones, so "Footstep" reaches
// footstep() with the event's integer argument.
void registerReceiver() {
    registry()
        .add<Receiver>("AnimTestReceiver")
        .op("Hit", &Receiver::hit)
        .op("Footstep", &Receiver::footstep)
        .op("Hide", &Receiver::hide);
}

// Builders for controller data; the scene files spell the same structs out in JSON.
AnimTransition when(std::string to, std::vector<AnimCondition> conditions) {
    AnimTransition t;
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}
// A transition with no condition, taken on time alone.
AnimTransition afterExit(std::string to, float exitTime) {
    AnimTransition t;
    t.to = std::move(to);
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}
// With no clip name the state plays nothing and just waits for its transitions.
AnimState state(std::string name, std::string clip = "", std::vector<AnimTransition> transitions = {}) {
    AnimState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.transitions = std::move(transitions);
    return s;
}
AnimClip clip(std::string name, float length, bool loop) {
    AnimClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    return c;
}
AnimEvent event(float time, std::string operation, int argument = 0) {
    AnimEvent e;
    e.time = time;
    e.operation = std::move(operation);
    e.intArgument = argument;
    return e;
}
// The default is set only as a float, so the Bool and Trigger parameters here keep the struct's
// own default.
AnimParameter param(std::string name, AnimParamType type, float value = 0) {
    AnimParameter p;
    p.name = std::move(name);
    p.type = type;
    p.defaultFloat = value;
    return p;
}
// Vector and colour keys fill different fields of the same struct, so the kind of key has to suit
// the curve's property.
AnimKey key(float time, Vec3 value) {
    AnimKey k;
    k.time = time;
    k.value = value;
    return k;
}
AnimKey colorKey(float time, Color color) {
    AnimKey k;
    k.time = time;
    k.color = color;
    return k;
}
AnimCurve curve(std::string path, AnimProperty property, AnimInterpolation interpolation,
                std::vector<AnimKey> keys) {
    AnimCurve c;
    c.path = std::move(path);
    c.property = property;
    c.interpolation = interpolation;
    c.keys = std::move(keys);
    return c;
}
// The default mode suits bools and triggers; the threshold matters only to the modes that compare
// a number.
AnimCondition is(std::string parameter, AnimConditionMode mode = AnimConditionMode::If, float threshold = 0) {
    AnimCondition c;
    c.parameter = std::move(parameter);
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

// One object with an animator and a receiver. The raw pointers are borrowed from the engine's
// scene and stay valid as long as the fixture's engine keeps the object.
struct AnimatorTest : ::testing::Test {
    Engine engine;
    CaptureSink logs;
    Object* object = nullptr;
    Animator* animator = nullptr;
    Receiver* receiver = nullptr;

    void SetUp() override {
        log::setStderrEnabled(false);
        registerAnimTypes();
        registerReceiver();
        // The warning texts expected below quote this name.
        object = &engine.scene().createObject("press");
        animator = &object->addComponent<Animator>();
        receiver = &object->addComponent<Receiver>();
    }
    void TearDown() override { log::setStderrEnabled(true); }
};

} // namespace

// Setting a parameter that is unknown or of another type changes nothing and warns once per fault,
// however often it is repeated.
TEST_F(AnimatorTest, ParametersByNameWarnOnceForUnknownOrMismatchedNames) {
    AnimatorController c;
    c.parameters = {param("Moving", AnimParamType::Bool), param("speed", AnimParamType::Float, 0.5f),
                    param("GoIdle", AnimParamType::Trigger)};
    animator->setController(c);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 0.5f) << "declared default";
    animator->setBool("Moving", true);
    animator->setFloat("speed", 2);
    animator->setTrigger("GoIdle");
    EXPECT_TRUE(animator->getBool("Moving"));
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 2);
    EXPECT_TRUE(animator->isTriggerSet("GoIdle"));

    // Game code sets these every physics step; the log must not fill up.
    for (int i = 0; i < 100; ++i) {
        animator->setBool("Burnt", true);
        animator->setFloat("Moving", 1);
    }
    // Two hundred bad calls leave two warnings, one for each kind of mistake.
    EXPECT_EQ(logs.count(LogLevel::Warning), 2);
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Animator on 'press': there is no parameter 'Burnt'"));
    EXPECT_TRUE(
        logs.contains(LogLevel::Warning, "Animator on 'press': parameter 'Moving' is a bool, not a float"));
    EXPECT_TRUE(animator->getBool("Moving")) << "a mismatched set changes nothing";
}

// A trigger stays set until some transition uses it, and then it is gone for the others that test
// it.
TEST_F(AnimatorTest, ATriggerIsConsumedByExactlyOneTransitionAndWaitsUntilThen) {
    AnimatorController c;
    c.parameters = {param("Go", AnimParamType::Trigger)};
    c.clips = {clip("busy", 1.0f, false)};
    // No default state is named, so the animator starts in the first one, Busy. Idle and A both
    // test the same trigger, which makes a double use visible: it would end in B.
    c.states = {state("Busy", "busy", {afterExit("Idle", 1)}), state("Idle", "", {when("A", {is("Go")})}),
                state("A", "", {when("B", {is("Go")})}), state("B")};
    animator->setController(c);

    // Nothing in Busy tests the trigger: it stays set.
    animator->setTrigger("Go");
    animator->step(0.6f);
    // Time now stands at 1.2, past the exit time of 1, yet Busy is still current: the exit is
    // tested at the start of the next step, before time moves on.
    animator->step(0.6f);
    EXPECT_EQ(animator->currentState(), "Busy");
    EXPECT_TRUE(animator->isTriggerSet("Go"));

    animator->step(0.1f); // exit time reached: to Idle
    // The trigger is still set, but one step makes only one transition, so Idle is not left yet.
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->step(0.1f); // Idle takes the trigger...
    EXPECT_EQ(animator->currentState(), "A");
    EXPECT_FALSE(animator->isTriggerSet("Go"));
    animator->step(0.1f); // ...and A, which also tests it, never sees it
    animator->step(0.1f);
    EXPECT_EQ(animator->currentState(), "A");

    animator->setTrigger("Go");
    animator->step(0.1f);
    EXPECT_EQ(animator->currentState(), "B");
    animator->resetTrigger("Go");

    // An any-state transition that takes the trigger leaves it for no one else.
    c.anyStateTransitions = {when("Idle", {is("Go")})};
    animator->setController(c);
    // Starts in A, whose own transition to B tests the same trigger. Ending in Idle shows that the
    // any-state transition is tried first.
    animator->play("A");
    animator->setTrigger("Go");
    animator->step(0.1f);
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->step(0.1f);
    // Idle tests the trigger too, so staying put shows that it was used up.
    EXPECT_EQ(animator->currentState(), "Idle");
}

// Walks through each comparison mode, with every row starting from the state the row before it
// ended in, so the order of the rows matters.
TEST_F(AnimatorTest, FloatAndBoolConditionsChooseStates) {
    AnimatorController c;
    c.parameters = {param("speed", AnimParamType::Float), param("IdleIndex", AnimParamType::Float),
                    param("Press", AnimParamType::Bool)};
    c.states = {
        state("Idle", "",
              {when("Walk", {is("speed", AnimConditionMode::Greater, 0.1f)}),
               when("Idle2", {is("IdleIndex", AnimConditionMode::Equals, 2)}), when("Press", {is("Press")})}),
        state("Walk", "", {when("Idle", {is("speed", AnimConditionMode::Less, 0.1f)})}),
        state("Idle2", "", {when("Idle", {is("IdleIndex", AnimConditionMode::NotEqual, 2)})}),
        state("Press", "", {when("Idle", {is("Press", AnimConditionMode::IfNot)})})};
    animator->setController(c);
    struct Step {
        const char* param;
        float value;
        const char* state;
    };
    // The first row sets exactly 0.1, which must not count as greater than 0.1. After that 0.5
    // starts the walk and 0.05 ends it.
    for (auto [param, value, state] :
         {Step{"speed", 0.1f, "Idle"}, Step{"speed", 0.5f, "Walk"}, Step{"speed", 0.05f, "Idle"},
          Step{"IdleIndex", 2, "Idle2"}, Step{"IdleIndex", 3, "Idle"}}) {
        animator->setFloat(param, value);
        animator->step(0.02f);
        EXPECT_EQ(animator->currentState(), state) << param << " = " << value;
    }
    animator->setBool("Press", true);
    animator->step(0.02f);
    EXPECT_EQ(animator->currentState(), "Press");
    animator->setBool("Press", false);
    animator->step(0.02f);
    EXPECT_EQ(animator->currentState(), "Idle");
}

// An event fires when time moves past it, counted from the old time inclusive to the new time
// exclusive. Large steps must visit each loop in between.
TEST_F(AnimatorTest, EventsFireOncePerPassAtTheirTimeEvenWhenAFrameJumpsOverThem) {
    AnimatorController c;
    AnimClip walk = clip("walk", 1.0f, true);
    // Listed out of time order on purpose: firing has to follow the times, not the list.
    walk.events = {event(0.5f, "Hit"), event(0.25f, "Footstep", 2)};
    AnimClip press = clip("press", 1.0f, false);
    // Events at the very start and the very end of a clip that does not loop are the edge cases:
    // each must fire once.
    press.events = {event(0.0f, "Footstep", 1), event(1.0f, "Hit")};
    c.clips = {walk, press};
    c.states = {state("Walk", "walk"), state("Press", "press")};
    animator->setController(c);
    auto& calls = receiver->calls;
    using V = std::vector<std::string>;

    animator->step(0.2f);
    EXPECT_EQ(calls, V{});
    animator->step(0.1f); // 0.3: passes 0.25
    EXPECT_EQ(calls, V{"Foot2"});
    // A step of no length fires nothing, not even an event just passed.
    animator->step(0.0f);
    animator->step(0.2f); // 0.5 exactly: not yet passed
    EXPECT_EQ(calls, V{"Foot2"});
    animator->step(0.1f); // 0.6
    EXPECT_EQ(calls, (V{"Foot2", "Hit"}));
    calls.clear();
    // From 0.6 the rest of the first loop holds no event. The second loop fires at 0.25 and 0.5,
    // and the third reaches 0.6 and fires both again, which makes four calls.
    animator->step(2.0f); // 2.6: two more loops, in time order
    EXPECT_EQ(calls, (V{"Foot2", "Hit", "Foot2", "Hit"}));

    // A clip that does not loop fires its events once, the one at its start on entry.
    calls.clear();
    animator->play("Press");
    // The event at time 0 belongs to the first step after entry.
    animator->step(0.01f);
    EXPECT_EQ(calls, V{"Foot1"});
    animator->step(5.0f);
    // The clip already stands at its end, so the event there must not fire again.
    animator->step(5.0f);
    EXPECT_EQ(calls, (V{"Foot1", "Hit"}));
}

// One second holds some 1e30 passes of this clip, so firing them all would never finish. The cap
// on passes per step is what lets the step return.
TEST_F(AnimatorTest, ALoopOfNextToNoLengthFiresALimitedNumberOfPasses) {
    AnimClip blink = clip("blink", 1e-30f, true);
    blink.events = {event(0.0f, "Hit")};
    AnimatorController c;
    c.clips = {blink};
    c.states = {state("Blink", "blink")};
    animator->setController(c);
    animator->step(1.0f);
    EXPECT_LE(receiver->calls.size(), 65u);
}

// A missing receiver is a warning and not a failure, and an event that switches its object off
// stops the events due after it.
TEST_F(AnimatorTest, EventsWithoutReceiverWarnOnceAndADeactivatingEventEndsTheUpdate) {
    AnimatorController c;
    AnimClip run = clip("clip", 1.0f, true);
    run.events = {event(0.1f, "Shredder")};
    c.clips = {run};
    c.states = {state("Run", "clip")};
    animator->setController(c);
    animator->step(0.15f);
    // Time goes from 0.15 to 2.65 and passes the event again at 1.1 and 2.1. Three misses still
    // leave a single warning.
    animator->step(2.5f); // two more passes
    EXPECT_EQ(logs.count(LogLevel::Warning), 1);
    EXPECT_TRUE(logs.contains(
        LogLevel::Warning,
        "Animator on 'press': clip 'clip' calls 'Shredder', which no component on the object has"));

    // Both events fall within the single step of 0.5 below, so only the check between them can
    // keep Hit from running.
    run.events = {event(0.2f, "Hide"), event(0.3f, "Hit")};
    c.clips = {run};
    // The clip was changed after the controller was handed over, so it is set again; play then
    // starts from time 0.
    animator->setController(c);
    animator->step(0.5f);
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"Hide"})
        << "nothing runs on an object that went inactive";
    // The animator itself was not disabled; it counts as inactive because its object is.
    EXPECT_FALSE(animator->isActiveAndEnabled());
}

// Curve paths are relative to the animator's object: "arm/hand" is a grandchild, and the empty
// path is the object itself.
TEST_F(AnimatorTest, ClipsAnimateTheObjectAndChildrenByPath) {
    Object& arm = engine.scene().createObject("arm", &object->transform());
    Object& hand = engine.scene().createObject("hand", &arm.transform());
    Tint& tint = hand.addComponent<Tint>();

    AnimClip swing = clip("swing", 2.0f, false);
    swing.curves = {
        curve("arm/hand", AnimProperty::Position, AnimInterpolation::Linear,
              {key(0, {0, 0, 0}), key(2, {10, 0, 0})}),
        curve("arm", AnimProperty::Scale, AnimInterpolation::Smooth, {key(0, {1, 1, 1}), key(2, {3, 3, 3})}),
        curve("", AnimProperty::Rotation, AnimInterpolation::Linear,
              {key(0, {0, 0, 0}), key(2, {0, 540, 0})}),
        curve("arm/hand", AnimProperty::Color, AnimInterpolation::Linear,
              {colorKey(0, {1, 0, 0, 1}), colorKey(2, {0, 0, 1, 0})}),
    };
    AnimatorController c;
    c.clips = {swing};
    c.states = {state("Swing", "swing")};
    animator->setController(c);

    animator->step(0.5f); // a quarter through
    // A quarter of the way from 0 to 10 is 2.5.
    EXPECT_TRUE(approxEqual(hand.transform().localPosition(), Vec3(2.5f, 0, 0)));
    // The smooth share at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, so a scale going from 1 to
    // 3 stands at 1.3125.
    EXPECT_NEAR(arm.transform().localScale().x, 1 + 2 * 0.15625f, 1e-5) << "smooth keys ease in";
    // 540 * 0.25 = 135. The angles themselves are blended, so a turn of more than 360 degrees is
    // kept; blending rotations would take the short way.
    EXPECT_NEAR(object->transform().localEulerAngles().y, 135, 1e-3);
    // Alpha is blended along with the colour channels, from 1 toward 0.
    EXPECT_TRUE(approxEqual(tint.color, Color{0.75f, 0, 0.25f, 0.75f}));

    animator->step(1.0f); // three quarters: the spin has gone past a half turn the long way
    // 540 * 0.75 = 405, which reads back as 45.
    EXPECT_NEAR(object->transform().localEulerAngles().y, 45, 1e-3);
    animator->step(5.0f); // a clip that does not loop holds its last keys
    EXPECT_TRUE(approxEqual(hand.transform().localPosition(), Vec3(10, 0, 0)));
    EXPECT_TRUE(approxEqual(arm.transform().localScale(), Vec3(3)));
}

// One colour curve fades an image and a label alike, although they are different component types.
TEST_F(AnimatorTest, ClipsAnimateTheColourOfUiGraphics) {
    Object& icon = engine.scene().createObject("icon", &object->transform());
    UiImage& image = icon.addComponent<UiImage>();
    Object& caption = engine.scene().createObject("caption", &object->transform());
    UiLabel& label = caption.addComponent<UiLabel>();
    AnimClip fade = clip("fade", 1.0f, false);
    for (const char* path : {"icon", "caption"})
        fade.curves.push_back(curve(path, AnimProperty::Color, AnimInterpolation::Linear,
                                    {colorKey(0, {1, 1, 1, 1}), colorKey(1, {1, 1, 1, 0})}));
    AnimatorController c;
    c.clips = {fade};
    c.states = {state("Fade", "fade")};
    animator->setController(c);
    animator->step(0.5f);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-5);
    EXPECT_NEAR(label.color.a, 0.5f, 1e-5);
    // A path or property that found no target could show up here as a warning.
    EXPECT_EQ(logs.count(LogLevel::Warning), 0);
}

// The same clip runs on two objects, one animator in frame time and one in physics time. It moves
// one unit per second, so the x position reads directly as the seconds played.
TEST_F(AnimatorTest, TheServiceRunsAnimatorsInFramesOrPhysicsSteps) {
    AnimClip slide = clip("slide", 10.0f, false);
    slide.curves = {curve("", AnimProperty::Position, AnimInterpolation::Linear,
                          {key(0, {0, 0, 0}), key(10, {10, 0, 0})})};
    AnimatorController c;
    c.clips = {slide};
    c.states = {state("Slide", "slide")};
    animator->setController(c);
    // A separate object is needed because both animators write the position of their own object.
    Object& other = engine.scene().createObject("truck body");
    auto& physics = other.addComponent<Animator>();
    physics.updateMode = AnimatorUpdate::Physics;
    physics.setController(c);

    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 4; ++i) {
        // The clock is moved by hand before each frame, so the result does not depend on how fast
        // the test runs.
        engine.virtualClock()->advance(0.1);
        engine.frame();
    }
    EXPECT_NEAR(object->transform().position().x, 0.2f, 1e-4) << "game time: 0.4 s at half speed";
    // Both come to 0.2: the physics animator follows scaled time as well, in ten steps of 0.02 s.
    EXPECT_NEAR(other.transform().position().x, 0.2f, 1e-4) << "ten physics steps";

    // A disabled animator keeps its pose.
    animator->setEnabled(false);
    engine.virtualClock()->advance(0.1);
    engine.frame();
    EXPECT_NEAR(object->transform().position().x, 0.2f, 1e-4);
}

// A single controller holds many faults at once, and validation must list each of them instead of
// stopping at the first.
TEST(AnimatorController, ValidationNamesEachFault) {
    AnimatorController c;
    c.parameters = {param("speed", AnimParamType::Float), param("Go", AnimParamType::Trigger)};
    AnimClip walk = clip("walk", 1.0f, true);
    walk.curves = {curve("legs", AnimProperty::Position, AnimInterpolation::Linear, {})};
    // The clip is 1 s long, so an event at 2 s could never be reached.
    walk.events = {event(2.0f, "Step")};
    c.clips = {walk};
    // The transitions break one rule each, and their place in the list is the number quoted in the
    // messages. `is("speed")` uses the default bool mode on a float, and the last transition has
    // nothing that could ever trigger it.
    c.states = {
        state("Idle", "run",
              {when("Walk", {is("speed")}), when("Nowhere", {is("Go")}), when("Idle", {is("Jump")})}),
        state("Walk", "walk", {when("Idle", {is("Go", AnimConditionMode::Greater, 1)}), when("Idle", {})})};
    c.defaultState = "Start";
    std::vector<std::string> expected = {
        "clip 'walk' curve 0 ('legs') has no keys",
        "clip 'walk' event 'Step' lies outside the clip",
        "default state 'Start' does not exist",
        "state 'Idle' plays unknown clip 'run'",
        "state 'Idle' transition 0 tests float 'speed' as a bool",
        "state 'Idle' transition 1 goes to unknown state 'Nowhere'",
        "state 'Idle' transition 2 tests unknown parameter 'Jump'",
        "state 'Walk' transition 0 compares 'Go', which is not a float, with a number",
        "state 'Walk' transition 1 has neither a condition nor an exit time",
    };
    // The whole list is compared, which fixes the wording and the order: clips first, then the
    // default state, then the states in turn.
    EXPECT_EQ(validate(c), expected);

    // An animator with such a controller reports the faults once and keeps running on the rest.
    log::setStderrEnabled(false);
    CaptureSink logs;
    Engine engine;
    registerAnimTypes();
    auto& a = engine.scene().createObject("walker").addComponent<Animator>();
    a.setController(c);
    for (int i = 0; i < 3; ++i)
        a.step(0.1f);
    // The named default state does not exist, so the first state is used. None of its faulty
    // transitions may be taken.
    EXPECT_EQ(a.currentState(), "Idle");
    // One warning per fault and no more after three steps, so nothing is reported again while it
    // runs.
    EXPECT_EQ(logs.count(LogLevel::Warning), static_cast<int>(expected.size()));
    log::setStderrEnabled(true);
}

// Checks the registered names that scene files and scene events use to reach the animator.
TEST(AnimTypes, ControllersCanBeWrittenInSceneFiles) {
    registerAnimTypes();
    // Registering twice must do no harm, since each test registers the types for itself.
    registerAnimTypes();
    // An empty list means that every part reachable from the animator is registered and so can be
    // written in a file.
    EXPECT_EQ(test::unregisteredParts("Animator"), std::vector<std::string>{});
    const FieldInfo* controller = registry().find("Animator")->field("controller");
    ASSERT_NE(controller, nullptr);
    // Follows the type information from the controller field down to its states, as a loader would
    // need to.
    EXPECT_EQ(controller->type->structInfo()->field("states")->type->describe(), "list of AnimState");

    Engine engine;
    auto& a = engine.scene().createObject("panel").addComponent<Animator>();
    AnimatorController c;
    c.parameters = {param("Leave", AnimParamType::Trigger)};
    c.states = {state("Open", "", {when("Closed", {is("Leave")})}), state("Closed")};
    a.setController(c);
    // The operation is called by name with a string argument, and its effect shows only after the
    // next step.
    EXPECT_TRUE(invokeOperation(a, "SetTrigger", std::string("Leave")));
    a.step(0.1f);
    EXPECT_EQ(a.currentState(), "Closed");
    EXPECT_TRUE(invokeOperation(a, "Play", std::string("Open")));
    // Play switches the state at once, with no step in between.
    EXPECT_EQ(a.currentState(), "Open");
}

// Takes a controller the whole way: JSON text, loaded scene, running animator, moved child and
// called event.
TEST(AnimTypes, AControllerWrittenInASceneFileRuns) {
    registerAnimTypes();
    // Both registrations come before the load, because the scene text names the receiver and the
    // animator by type.
    registerReceiver();
    // Up is listed first, so it is the starting state, and it has no clip. The curve moves the
    // child named Plate from height 2 to 0 in one second.
    const char* scene =
        R"({ "objects": [ { "id": "press", "name": "Press", "children": [ { "name": "Plate" } ],
      "components": [ { "type": "AnimTestReceiver" }, { "type": "Animator", "fields": { "controller": {
        "parameters": [ { "name": "Press", "type": "Bool" } ],
        "clips": [ { "name": "down", "length": 1, "curves": [
            { "path": "Plate", "property": "Position", "keys": [ { "time": 0, "value": [0, 2, 0] }, { "time": 1, "value": [0, 0, 0] } ] } ],
          "events": [ { "time": 0.5, "operation": "Footstep", "intArgument": 1 } ] } ],
        "states": [
          { "name": "Up", "transitions": [ { "to": "Down", "conditions": [ { "parameter": "Press", "mode": "If" } ] } ] },
          { "name": "Down", "clip": "down" } ] } } } ] } ] })";
    Engine engine;
    // An empty result means that the scene loaded without an error.
    ASSERT_EQ(loadScene(engine.scene(), scene, SceneSettings{}), std::nullopt);
    Object* press = engine.scene().find("Press");
    ASSERT_NE(press, nullptr);
    auto* a = press->getComponent<Animator>();
    a->setBool("Press", true);
    // This single step takes the transition to Down and then plays 0.75 s of its clip, which also
    // passes the event at 0.5.
    a->step(0.75f);
    EXPECT_EQ(a->currentState(), "Down");
    // 2 * (1 - 0.75) = 0.5. The text names no interpolation, so the default must be linear; smooth
    // keys would give 0.3125.
    EXPECT_TRUE(approxEqual(press->transform().find("Plate")->localPosition(), Vec3(0, 0.5f, 0)));
    EXPECT_EQ(press->getComponent<Receiver>()->calls, std::vector<std::string>{"Foot1"});
}
