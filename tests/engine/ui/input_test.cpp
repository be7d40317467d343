#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using namespace uitest;

namespace {

// Stands in for the game's button handlers, bound through scene events.
struct Recorder : Cloneable<Recorder, Behaviour> {
    std::vector<std::string>* log = nullptr;
    void press() { log->push_back("press"); }
    void release() { log->push_back("release"); }
    void click() { log->push_back("click"); }
};

void registerRecorder() {
    registry()
        .add<Recorder>("UiTestRecorder")
        .op("Press", &Recorder::press)
        .op("Release", &Recorder::release)
        .op("Click", &Recorder::click);
}

// A screen with a full-screen floating joystick drawn over a button: the button still gets
// the touches that land on it.
class UiInput : public UiTest {
protected:
    UiInput() {
        registerUiTypes();
        registerRecorder();
        buttonObject = &element("Buy", at({0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100})); // (440, 910)-(640, 1010)
        button = &buttonObject->addComponent<UiButton>();
        auto& recorder = buttonObject->addComponent<Recorder>();
        recorder.log = &log;
        button->onPress.add(recorder, "Press");
        button->onRelease.add(recorder, "Release");
        button->onClick.add(recorder, "Click");

        Object& zone = element("Joystick", stretched());
        Object& base = element("Base", at({0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}), &zone);
        Object& knob = element("Knob", at({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}), &base);
        // Set up while hidden, as a scene file would before the joystick wakes.
        zone.setActive(false);
        joystick = &zone.addComponent<UiJoystick>();
        joystick->base = Ref<Object>(base);
        joystick->knob = Ref<Object>(knob);
        zone.setActive(true);
        baseObject = &base;
        knobObject = &knob;
        ui.layout();
    }

    std::vector<std::string> log;
    Object* buttonObject;
    UiButton* button;
    UiJoystick* joystick;
    Object* baseObject;
    Object* knobObject;
    const Vec2 inside{540, 960};
    const Vec2 outside{100, 300};
};

} // namespace

TEST_F(UiInput, ACopyOfAHeldButtonIsNotHeld) {
    down(inside);
    Object& copyObject = engine.scene().instantiate(*buttonObject, &canvasObject->transform());
    UiButton& copy = *copyObject.getComponent<UiButton>();
    EXPECT_FALSE(copy.pressed());
    copy.pointerDown(2);
    copy.pointerUp(2, true);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "press", "release", "click"}));
    EXPECT_TRUE(button->pressed()) << "the original is still held by its pointer";
}

TEST_F(UiInput, ButtonReportsPressReleaseAndClickInOrder) {
    button->onClick.addListener([&] { log.push_back("code listener"); });
    down(inside);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(log, (std::vector<std::string>{"press"}));
    up(inside);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click", "code listener"}));
    // The touch went to the button, not to the joystick drawn over it.
    EXPECT_FALSE(joystick->held());
}

TEST_F(UiInput, ClickOnlyWhenLetGoOverTheButton) {
    // Dragged off and let go elsewhere: a release, no click.
    down(inside);
    move(outside);
    up(outside);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));

    // Dragged off and back: a click.
    log.clear();
    down(inside);
    move(outside);
    move(inside + Vec2(90, 0));
    up(inside + Vec2(90, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));

    // Started elsewhere and let go over the button: the button saw nothing.
    log.clear();
    down(outside);
    up(inside);
    EXPECT_TRUE(log.empty());

    // A cancelled touch (the app lost focus) releases without a click.
    down(inside);
    pointer(1, PointerPhase::Cancel, inside);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
}

TEST_F(UiInput, ButtonThatIsNotInteractableSwallowsTouchesSilently) {
    button->interactable = false;
    down(inside);
    move(inside + Vec2(300, 0));
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(joystick->held()); // the touch landed on the button, so the truck does not move
    EXPECT_EQ(joystick->axes(), Vec2(0));
    up(inside);
    EXPECT_TRUE(log.empty());

    // Locked while held: the release still comes (the game's press feedback undoes itself), the click not.
    button->interactable = true;
    down(inside);
    button->interactable = false;
    up(inside);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));

    // Hidden while held: the press is forgotten and nothing comes later.
    log.clear();
    button->interactable = true;
    down(inside);
    buttonObject->setActive(false);
    up(inside);
    EXPECT_EQ(log, (std::vector<std::string>{"press"}));
    buttonObject->setActive(true);
    ui.layout();
    down(inside);
    up(inside);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "press", "release", "click"}));
}

TEST_F(UiInput, HitTestingPicksTheTopmostTaker) {
    Object& card = element("Card", at({0.5f, 0.5f}, {0.5f, 0.5f}, {600, 600})); // (240, 660)-(840, 1260)
    auto& cardButton = card.addComponent<UiButton>();
    Object& left = element("Left", at({0, 0}, {0, 0}, {300, 300}), &card); // (240, 960)-(540, 1260) on screen
    auto& leftButton = left.addComponent<UiButton>();
    Object& overlap = element("Overlap", at({0, 0}, {0, 0}, {200, 200}), &card); // (240, 1060)-(440, 1260)
    auto& overlapButton = overlap.addComponent<UiButton>();
    Object& picture = element("Picture", at({1, 1}, {1, 1}, {200, 200}), &card); // (640, 660)-(840, 860)
    auto& pictureImage = picture.addComponent<UiImage>();

    Object& popupObject = engine.scene().createObject("Popup");
    auto& popup = popupObject.addComponent<UiCanvas>();
    popup.sortOrder = 1;
    Object& ok = engine.scene().createObject("Ok", &popupObject.transform());
    ok.addComponent<UiRect>().setLayout(at({0, 0}, {0, 0}, {300, 300})); // (0, 1620)-(300, 1920)
    auto& okButton = ok.addComponent<UiButton>();
    // Made before the popup but drawn under it: sort order decides, not creation order.
    canvasObject->setActive(false);
    canvasObject->setActive(true);
    ui.layout();

    struct Case {
        const char* what;
        Vec2 point;
        Component* expected;
    };
    const Case cases[] = {
        {"a child over its parent", {300, 1000}, &leftButton},
        {"the later sibling where two overlap", {300, 1200}, &overlapButton},
        {"the parent where no child is", {700, 1000}, &cardButton},
        {"a picture that does not block lets its parent take the touch", {700, 700}, &cardButton},
        {"the higher canvas", {250, 1650}, &okButton},
        {"the joystick where nothing else is", {1000, 100}, joystick},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui.hitTest(c.point), c.expected) << c.what;

    pictureImage.blocksPointers = true;
    ui.layout();
    EXPECT_EQ(ui.hitTest({700, 700}), &pictureImage);
    // Hidden elements take nothing.
    overlap.setActive(false);
    ui.layout();
    EXPECT_EQ(ui.hitTest({300, 1200}), &leftButton);
    popupObject.setActive(false);
    ui.layout();
    EXPECT_EQ(ui.hitTest({250, 1650}), joystick);
    // Outside the screen: nothing.
    EXPECT_EQ(ui.hitTest({-5, 100}), nullptr);
}

TEST(UiJoystickMath, AxesHaveADeadZoneAndStayInTheUnitCircle) {
    struct Case {
        Vec2 delta;
        Vec2 axes;
    };
    const float r = 100, dz = 0.2f;
    const float d = 0.70710678f;
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{15, 0}, {0, 0}},                        // inside the dead zone
        {{0, -20}, {0, 0}},                       // on its edge
        {{60, 0}, {0.5f, 0}},                     // halfway between the dead zone and the rim
        {{0, 100}, {0, 1}},                       // the rim
        {{-250, 0}, {-1, 0}},                     // past the rim: clamped
        {{300, 300}, {d, d}},                     // diagonal past the rim: on the unit circle, not (1, 1)
        {{-36, 48}, {-0.6f * 0.5f, 0.8f * 0.5f}}, // length 60 in a slanted direction
    };
    for (const Case& c : cases) {
        Vec2 a = joystickAxes(c.delta, r, dz);
        EXPECT_NEAR(a.x, c.axes.x, 1e-5f) << c.delta.x << "," << c.delta.y;
        EXPECT_NEAR(a.y, c.axes.y, 1e-5f) << c.delta.x << "," << c.delta.y;
        EXPECT_LE(glm::length(a), 1 + 1e-6f);
    }
    EXPECT_EQ(joystickAxes({50, 0}, 0, dz), Vec2(0)); // no radius: no output rather than a division by zero
    EXPECT_NEAR(glm::length(keyAxes(false, true, true, false) - Vec2(d, d)), 0, 1e-6f);
    EXPECT_EQ(keyAxes(true, true, false, false), Vec2(0)); // opposite keys cancel
}

TEST_F(UiInput, FloatingJoystickStartsWhereTheThumbLands) {
    joystick->deadZone = 0.1f;
    EXPECT_FALSE(baseObject->activeSelf()); // hidden until touched
    const Vec2 landing{300, 1500};
    down(landing);
    EXPECT_TRUE(joystick->held());
    EXPECT_TRUE(baseObject->activeSelf());
    EXPECT_EQ(joystick->axes(), Vec2(0)); // no push yet
    ui.layout();
    EXPECT_NEAR(glm::length(rect(*baseObject).screenBox().center() - landing), 0, 1e-3f);

    move(landing + Vec2(150, 0)); // a full radius to the right
    EXPECT_NEAR(joystick->horizontal(), 1, 1e-5f);
    EXPECT_NEAR(joystick->vertical(), 0, 1e-5f);
    move(landing + Vec2(0, -75)); // half a radius up the screen
    EXPECT_NEAR(joystick->horizontal(), 0, 1e-5f);
    EXPECT_NEAR(joystick->vertical(), (0.5f - 0.1f) / 0.9f, 1e-5f);
    move(landing + Vec2(-600, 0)); // far past the rim: the knob stops on it
    EXPECT_NEAR(joystick->horizontal(), -1, 1e-5f);
    ui.layout();
    EXPECT_NEAR(glm::length(rect(*knobObject).screenBox().center() - (landing + Vec2(-150, 0))), 0, 1e-3f);

    up(landing + Vec2(-600, 0));
    EXPECT_FALSE(joystick->held());
    EXPECT_EQ(joystick->axes(), Vec2(0));
    EXPECT_FALSE(baseObject->activeSelf());

    // The next touch starts a new origin; the radius is in canvas units, so on a half-size
    // screen a full push is half as many pixels.
    ui.setScreen({540, 960});
    ui.layout();
    down({100, 800});
    move({100 + 75, 800});
    EXPECT_NEAR(joystick->horizontal(), 1, 1e-5f);
}

TEST_F(UiInput, FixedJoystickMeasuresFromItsBase) {
    joystick->floating = false;
    joystick->object().setActive(false);
    joystick->object().setActive(true);
    EXPECT_TRUE(baseObject->activeSelf());
    ui.layout();
    down({540 + 30, 960 + 200}); // the joystick zone, below the button
    move({540 + 150, 960});      // the base's centre is the origin, not the touch
    EXPECT_NEAR(joystick->horizontal(), 1, 1e-5f);
    EXPECT_NEAR(joystick->vertical(), 0, 1e-5f);
    up({0, 0});
    EXPECT_EQ(joystick->axes(), Vec2(0));
    EXPECT_TRUE(baseObject->activeSelf());
}

TEST_F(UiInput, KeysDriveTheJoystickWhileNoThumbHoldsIt) {
    const float d = 0.70710678f;
    key(Key::Right, true);
    EXPECT_EQ(joystick->axes(), Vec2(1, 0));
    key(Key::W, true);
    EXPECT_NEAR(joystick->horizontal(), d, 1e-6f);
    EXPECT_NEAR(joystick->vertical(), d, 1e-6f);
    key(Key::Right, false);
    EXPECT_EQ(joystick->axes(), Vec2(0, 1));
    key(Key::W, false);
    EXPECT_EQ(joystick->axes(), Vec2(0, 0));

    // An arrow and its letter held together: letting go of one keeps the direction.
    key(Key::Left, true);
    key(Key::A, true);
    key(Key::A, false);
    EXPECT_EQ(joystick->axes(), Vec2(-1, 0));

    // A thumb overrides the keys; letting go hands back to them.
    down({300, 1500});
    move({300, 1500 + 150});
    EXPECT_NEAR(joystick->vertical(), -1, 1e-5f);
    EXPECT_NEAR(joystick->horizontal(), 0, 1e-5f);
    up({300, 1650});
    EXPECT_EQ(joystick->axes(), Vec2(-1, 0));
    key(Key::Left, false);
    EXPECT_EQ(joystick->axes(), Vec2(0, 0));
    // Other keys do nothing.
    key(Key::Unknown, true);
    EXPECT_EQ(joystick->axes(), Vec2(0, 0));
}

TEST_F(UiInput, HidingTheJoystickLetsGoAndZeroesIt) {
    Object& zone = joystick->object();
    down({300, 1500});
    move({450, 1500});
    ASSERT_NEAR(joystick->horizontal(), 1, 1e-5f);
    zone.setActive(false); // a knockback hides the joystick
    EXPECT_EQ(joystick->axes(), Vec2(0));
    EXPECT_FALSE(joystick->held());
    move({300, 1500}); // the old touch goes on; nobody listens
    up({300, 1500});
    zone.setActive(true);
    EXPECT_EQ(joystick->axes(), Vec2(0));
    EXPECT_FALSE(baseObject->activeSelf());

    // Keys held while hidden count once it shows again.
    zone.setActive(false);
    key(Key::D, true);
    EXPECT_EQ(joystick->axes(), Vec2(0));
    zone.setActive(true);
    engine.runStage(Stage::Input);
    EXPECT_EQ(joystick->axes(), Vec2(1, 0));
}

TEST_F(UiInput, SecondFingerPressesAButtonWhileTheFirstSteers) {
    down({300, 1500}, 1);
    move({450, 1500}, 1);
    down(inside, 2);
    up(inside, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_NEAR(joystick->horizontal(), 1, 1e-5f);
    // A down for a pointer that is already down (its release got lost) starts over cleanly.
    down({700, 1500}, 1);
    EXPECT_TRUE(joystick->held());
    EXPECT_EQ(joystick->axes(), Vec2(0));
}

TEST_F(UiInput, EventsWaitForTheFrame) {
    input.apply(PointerEvent{1, PointerPhase::Down, inside});
    input.apply(PointerEvent{1, PointerPhase::Up, inside});
    EXPECT_TRUE(log.empty());
    engine.virtualClock()->advance(0.016);
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));
}

// The platform feeds the engine's one input state; the UI reads its events and held keys.
// What arrives while no frame runs (a paused window letting go on focus loss) reaches the UI
// in the next frame, in order.
TEST_F(UiInput, WhatArrivesBetweenFramesReachesTheUiInTheNextFrame) {
    input.apply(KeyEvent{Key::Right, true});
    engine.virtualClock()->advance(0.016);
    engine.frame();
    EXPECT_EQ(joystick->axes(), Vec2(1, 0));

    input.apply(PointerEvent{1, PointerPhase::Down, inside});
    input.state().releaseAll(); // focus lost; no frame runs while paused
    EXPECT_TRUE(log.empty());
    engine.virtualClock()->advance(0.016);
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"})) << "cancelled, not clicked";
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(joystick->axes(), Vec2(0));
}

TEST_F(UiInput, JoystickWithAnUnplaceableBaseSaysSoAndStillSteers) {
    CaptureSink logged;
    log::setStderrEnabled(false);
    Object& zone = element("BareJoystick", stretched());
    Object& ring = engine.scene().createObject("Ring", &zone.transform()); // no UiRect
    zone.setActive(false);
    auto& bare = zone.addComponent<UiJoystick>();
    bare.base = Ref<Object>(ring);
    zone.setActive(true);
    log::setStderrEnabled(true);
    EXPECT_TRUE(logged.contains(LogLevel::Warning,
                                "joystick 'BareJoystick': 'Ring' has no UiRect, so it cannot be moved"));

    ui.layout();
    down({300, 1500});
    move({450, 1500});
    EXPECT_NEAR(bare.horizontal(), 1, 1e-5f);
}

TEST_F(UiInput, AShortcutKeyClicksTheTopmostUncoveredButtonOnce) {
    button->shortcut = Key::Escape;
    key(Key::Enter, true);
    key(Key::Enter, false);
    EXPECT_TRUE(log.empty()) << "another key";

    key(Key::Escape, true);
    input.apply(KeyEvent{Key::Escape, true, true}); // held: the repeat clicks nothing
    engine.runStage(Stage::Input);
    key(Key::Escape, false);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click"}));

    // A panel over the button takes the key as it takes touches; a second button with the same
    // shortcut on that panel gets it instead.
    log.clear();
    Object& panel = element("Panel", stretched());
    panel.addComponent<UiImage>().blocksPointers = true;
    key(Key::Escape, true);
    EXPECT_TRUE(log.empty());
    Object& close = element("Close", at({0.5f, 0.2f}, {0.5f, 0.5f}, {200, 100}), &panel);
    UiButton& closeButton = close.addComponent<UiButton>();
    closeButton.shortcut = Key::Escape;
    int closed = 0;
    closeButton.onClick.addListener([&] { ++closed; });
    key(Key::Escape, true);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.empty());
}

// Where a picture is drawn each frame, the next frame's touches go to what it showed (its
// layout came after all of that frame's game code); where none was drawn the frame before,
// or the UI heard of a change since, the touches wait for a fresh layout.
TEST_F(UiInput, TouchesGoToWhatTheLastPictureShowedUntilSomethingChanges) {
    UiDrawList list;
    const Vec2 moved = inside - Vec2(0, 600);
    auto press = [&](Vec2 at) {
        log.clear();
        down(at);
        std::vector<std::string> got = log;
        up(at);
        return got == std::vector<std::string>{"press"};
    };
    ui.buildDrawList(list);
    // Moved by game code after the picture was made: the player still sees it at `inside`.
    rect(*buttonObject).setLayout(at({0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 600}));
    engine.time().frameCount += 1;
    EXPECT_TRUE(press(inside));

    // Two frames on, with nothing drawn in between, the button is where it now is.
    engine.time().frameCount += 1;
    EXPECT_FALSE(press(inside));
    EXPECT_TRUE(press(moved));

    // A new screen after the picture: laid out afresh before the touch.
    ui.buildDrawList(list);
    rect(*buttonObject).setLayout(at({0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}));
    ui.setScreen({1080, 1920});
    engine.time().frameCount += 1;
    EXPECT_TRUE(press(inside));
}
