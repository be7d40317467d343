// A HUD written as a scene file: every UI type and field kind the loader has to read.

#include <gtest/gtest.h>

#include "engine/scene/io/scene_file.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;

namespace {

// The canvas is designed at 540x960 units, so on the 1080x1920 screen used below one unit is two
// pixels. An id lets fields elsewhere point at an object with "#", and "#stick/Base/Knob" goes on
// from it through child names. Hud comes after Joystick, so its button lies over the full-screen
// joystick and gets the touches that land on it.
const char* kHud = R"({
  "objects": [
    { "name": "Canvas", "components": [ {"type": "UiCanvas", "fields": {"referenceResolution": [540, 960]}} ],
      "children": [
        { "id": "stick", "name": "Joystick",
          "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
            {"type": "UiJoystick", "fields": {"radius": 60, "deadZone": 0, "base": "#stick/Base", "knob": "#stick/Base/Knob"}}
          ],
          "children": [
            { "name": "Base", "components": [ {"type": "UiRect", "fields": {"size": [120, 120]}},
                                              {"type": "UiImage", "fields": {"shape": "Circle", "color": "#ffffff80"}} ],
              "children": [ { "name": "Knob", "components": [ {"type": "UiRect", "fields": {"size": [50, 50]}},
                                                              {"type": "UiImage", "fields": {"shape": "Circle"}} ] } ] }
          ] },
        { "name": "Hud", "components": [ {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
                                         {"type": "UiSafeArea"} ],
          "children": [
            { "id": "money", "name": "Money",
              "components": [
                {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [150, 60], "offset": [20, -20]}},
                {"type": "UiImage", "fields": {"fillMethod": "Horizontal", "fillAmount": 0.5, "fillOrigin": "Left"}},
                {"type": "UiLabel", "fields": {"text": "0", "fontSize": 32, "align": "Right", "vAlign": "Middle"}}
              ] },
            { "name": "Buy",
              "components": [
                {"type": "UiRect", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [200, 80], "offset": [0, 40]}},
                {"type": "UiButton", "fields": {"onClick": [ {"target": "#money", "operation": "SetText", "argument": "MAX"} ]}}
              ] }
          ] }
      ] }
  ]
})";

} // namespace

TEST(UiSceneFile, AHudLoadsAndWorks) {
    registerUiTypes();
    Engine engine;
    UiSystem& ui = engine.service<UiSystem>();
    ui.setScreen({1080, 1920}, {0, 100, 0, 0});
    // The UI types must be registered by now, because the text refers to them by name. Success is
    // nullopt; a failure carries the message, which the assertion prints.
    ASSERT_EQ(loadScene(engine.scene(), kHud, SceneSettings{}, "hud.json"), std::nullopt);

    Object* money = engine.scene().find("Money");
    ASSERT_NE(money, nullptr);
    ui.layout();
    // At scale 2 the offset (20, -20) becomes 40 pixels in and 40 down, and 150x60 becomes
    // 300x120. The safe area's top inset is already in pixels, so the top edge is 100 + 40 = 140.
    uitest::expectBox(money->getComponent<UiRect>()->screenBox(), {40, 140}, {300, 120},
                      "money under the notch");
    // The file leaves the joystick's floating mode at its default, so the base stays hidden until
    // a touch lands.
    EXPECT_FALSE(engine.scene().find("Joystick")->transform().find("Base")->object().activeSelf());

    // The button's scene event writes the label.
    InputService& input = engine.service<InputService>();
    // The button spans 40 to 120 units above the bottom edge, which is 80 to 240 pixels, so a tap
    // 120 pixels up hits it.
    input.apply(PointerEvent{1, PointerPhase::Down, {540, 1920 - 120}});
    input.apply(PointerEvent{1, PointerPhase::Up, {540, 1920 - 120}});
    // The joystick's references lead to its own base and knob.
    input.apply(PointerEvent{2, PointerPhase::Down, {300, 1000}});
    // The radius of 60 units is 120 pixels, so this is exactly a full push. Screen y grows
    // downwards but the vertical axis is positive upwards, hence minus 120 gives +1.
    input.apply(PointerEvent{2, PointerPhase::Move, {300, 1000 - 120}});
    // One input stage handles all four waiting events in order; the pointer ids keep the tap and
    // the steering thumb apart.
    engine.runStage(Stage::Input);
    EXPECT_EQ(money->getComponent<UiLabel>()->text, "MAX");
    auto* stick = engine.scene().find("Joystick")->getComponent<UiJoystick>();
    EXPECT_NEAR(stick->vertical(), 1, 1e-5f);
    EXPECT_TRUE(engine.scene().find("Joystick")->transform().find("Base")->object().activeSelf());
}

TEST(UiSceneFile, AnUnknownFillMethodNamesTheField) {
    registerUiTypes();
    Engine engine;
    std::string bad = kHud;
    // The 12 characters replaced include both quotes, so the text stays valid JSON and only the
    // value is unknown.
    bad.replace(bad.find("\"Horizontal\""), 12, "\"Diagonal\"");
    auto error = loadScene(engine.scene(), bad, SceneSettings{}, "hud.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("UiImage.fillMethod"), std::string::npos) << *error;
    EXPECT_NE(error->find("Money"), std::string::npos) << *error;
    // A failed load leaves nothing behind, not even the objects written before the bad field.
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}
