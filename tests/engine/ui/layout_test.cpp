#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "engine/ui/text_fit.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using namespace uitest;

TEST(UiLayoutMath, PlacesBoxesByAnchorsPivotSizeAndOffset) {
    struct Case {
        const char* what;
        UiBox parent;
        UiLayout layout;
        Vec2 min, size;
    };
    const UiBox screen{{0, 0}, {1000, 2000}};
    const Case cases[] = {
        {"centred", screen, at({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}), {450, 975}, {100, 50}},
        {"centred in a parent off the origin",
         {{100, 200}, {1000, 2000}},
         at({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}),
         {550, 1175},
         {100, 50}},
        {"top-right corner, pivot on its own corner, pushed inwards",
         screen,
         at({1, 1}, {1, 1}, {200, 100}, {-20, -30}),
         {780, 1870},
         {200, 100}},
        {"stretched, size insets both sides", screen, stretched({-40, -60}), {20, 30}, {960, 1940}},
        {"stretched along the bottom edge, raised",
         screen,
         {{0, 0}, {1, 0}, {0.5f, 0}, {-100, 300}, {0, 50}},
         {50, 50},
         {900, 300}},
        {"anchors spanning the middle, pivot bottom-left",
         screen,
         {{0.25f, 0.25f}, {0.75f, 0.75f}, {0, 0}, {0, 0}, {10, 10}},
         {260, 510},
         {500, 1000}},
        {"an inset wider than the parent collapses at the pivot",
         screen,
         stretched({-2000, 0}),
         {500, 0},
         {0, 2000}},
    };
    for (const Case& c : cases) {
        UiPlacement p = placeInParent(c.parent, c.layout);
        expectBox(p.box, c.min, c.size, c.what);
        // The pivot sits on the box at its fraction, offset away from the anchor point.
        EXPECT_NEAR(glm::length(p.box.pointAt(c.layout.pivot) - p.pivotPoint), 0, 1e-3f) << c.what;
        EXPECT_NEAR(glm::length(p.pivotPoint - p.anchorPoint - c.layout.offset), 0, 1e-3f) << c.what;
    }
}

TEST(UiLayoutMath, CanvasScaleFollowsTheMatchedSide) {
    struct Case {
        Vec2 screen, reference;
        UiScaleMode mode;
        float scale;
    };
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, UiScaleMode::MatchWidth, 1},
        {{540, 960}, {1080, 1920}, UiScaleMode::MatchWidth, 0.5f},
        {{1170, 2532}, {1080, 1920}, UiScaleMode::MatchWidth, 1170.0f / 1080},
        {{1170, 2532}, {1080, 1920}, UiScaleMode::MatchHeight, 2532.0f / 1920},
        {{1080, 1920}, {540, 960}, UiScaleMode::MatchHeight, 2},
        {{1080, 1920}, {0, 0}, UiScaleMode::MatchWidth, 1}, // a broken reference changes nothing
        // Fit: a tall phone goes by its width, a landscape monitor by its height.
        {{390, 844}, {1080, 1920}, UiScaleMode::Fit, 390.0f / 1080},
        {{1280, 720}, {1080, 1920}, UiScaleMode::Fit, 720.0f / 1920},
        {{0, 720}, {1080, 1920}, UiScaleMode::Fit, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(canvasScale(c.screen, c.reference, c.mode), c.scale);
}

// Fixed advances: each character is half the size wide, lines 1.2 sizes apart.
TEST(UiTextFit, ATextTooLargeForItsBoxWrapsThenShrinksDownToTheFloor) {
    const FixedAdvanceMeasurer m;
    struct Case {
        const char* text;
        Vec2 box;
        bool wrap;
        float size; // what it comes out at from 40
    };
    const Case cases[] = {
        {"fits", {200, 60}, false, 40},                    // 80 wide: unchanged
        {"ten chars!", {100, 60}, false, 20},              // 200 wide at 40: halved
        {"two words", {100, 60}, true, 25},                // two lines of 1.2 sizes fill the height at 25
        {"a very long line of text", {20, 10}, false, 12}, // never below 0.3 of the size
    };
    for (const Case& c : cases) {
        const float size = fitFontSize(m, c.text, 40, c.box, c.wrap);
        EXPECT_NEAR(size, c.size, 0.3f) << c.text;
        if (size > 12.01f) {
            EXPECT_TRUE(textFits(m, c.text, size, c.box, c.wrap)) << c.text;
        }
    }
}

TEST(UiLayoutMath, SafeBoxIsTheCanvasLessTheInsets) {
    expectBox(safeBox({1080, 2340}, {0, 132, 0, 102}, 1), {0, 102}, {1080, 2106});
    expectBox(safeBox({1080, 2340}, {20, 66, 10, 51}, 0.5f), {40, 102}, {1020, 2106});
    // Insets larger than the screen leave an empty box rather than a negative one.
    EXPECT_EQ(safeBox({100, 100}, {80, 0, 80, 0}, 1).size.x, 0);
}

using UiCanvasLayout = UiTest;

TEST_F(UiCanvasLayout, CornerAnchoredElementsKeepTheirPlaceOnTwoScreens) {
    Object& background = element("Background", stretched());
    Object& money = element("Money", at({0, 1}, {0, 1}, {300, 120}, {40, -40}));
    Object& stick = element("Joystick", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 800}, {0, 0}});

    ui.layout();
    expectBox(rect(background).screenBox(), {0, 0}, {1080, 1920}, "background");
    expectBox(rect(money).screenBox(), {40, 40}, {300, 120}, "money at 1080x1920");
    expectBox(rect(stick).screenBox(), {0, 1120}, {1080, 800}, "joystick zone at 1080x1920");

    // A taller phone at half the width: canvas units shrink to half a pixel, the canvas grows
    // taller, and the corners stay put.
    ui.setScreen({540, 1170});
    ui.layout();
    EXPECT_FLOAT_EQ(canvas->scale(), 0.5f);
    expectBox(canvas->rootBox(), {0, 0}, {1080, 2340});
    expectBox(rect(background).screenBox(), {0, 0}, {540, 1170}, "background");
    expectBox(rect(money).screenBox(), {20, 20}, {150, 60}, "money at 540x1170");
    expectBox(rect(stick).screenBox(), {0, 770}, {540, 400}, "joystick zone at 540x1170");

    // Matching the height instead keeps the reference height on screen.
    canvas->scaleMode = UiScaleMode::MatchHeight;
    ui.layout();
    EXPECT_FLOAT_EQ(canvas->scale(), 1170.0f / 1920);
    expectBox(rect(money).screenBox(), {40 * canvas->scale(), 40 * canvas->scale()},
              {300 * canvas->scale(), 120 * canvas->scale()}, "money matching height");
}

TEST_F(UiCanvasLayout, SafeAreaPushesTheHudClearOfTheNotch) {
    Object& background = element("Background", stretched());
    Object& hud = element("Hud", stretched());
    hud.addComponent<UiSafeArea>();
    Object& money = element("Money", at({0, 1}, {0, 1}, {300, 120}, {40, -40}), &hud);
    Object& bottom = element("Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 0}}, &hud);

    ui.setScreen({1080, 2340}, {0, 132, 0, 102});
    ui.layout();
    expectBox(rect(background).screenBox(), {0, 0}, {1080, 2340}, "background ignores the safe area");
    expectBox(rect(hud).screenBox(), {0, 132}, {1080, 2106}, "hud");
    expectBox(rect(money).screenBox(), {40, 172}, {300, 120}, "money below the notch");
    expectBox(rect(bottom).screenBox(), {0, 2340 - 102 - 100}, {1080, 100}, "bar above the home bar");

    // Insets are pixels: on a half-width screen the same notch costs twice the canvas units.
    ui.setScreen({540, 1170}, {0, 66, 0, 51});
    ui.layout();
    expectBox(rect(money).screenBox(), {20, 66 + 20}, {150, 60}, "money at half width");
}

TEST_F(UiCanvasLayout, ChildrenScaleWithTheirParentAboutItsPivot) {
    Object& panel = element("Panel", at({0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}));
    Object& badge = element("Badge", at({1, 1}, {1, 1}, {100, 100}), &panel);
    Object& plain = engine.scene().createObject("Group", &panel.transform()); // no rect: fills the panel
    Object& dot = element("Dot", at({0, 0}, {0, 0}, {10, 10}), &plain);

    ui.layout();
    expectBox(rect(badge).box(), {640, 1060}, {100, 100}, "badge");
    expectBox(rect(dot).box(), {340, 760}, {10, 10}, "dot through a plain object");

    // A punch on the panel shrinks it and its children towards the panel's centre (540, 960).
    panel.transform().setLocalScale(Vec3(0.5f));
    ui.layout();
    expectBox(rect(panel).box(), {440, 860}, {200, 200}, "panel");
    expectBox(rect(badge).box(), {590, 1010}, {50, 50}, "badge");
    expectBox(rect(badge).layoutBox(), {640, 1060}, {100, 100}, "badge before scaling");
    // The badge's own scale works about its own pivot, its top-right corner.
    badge.transform().setLocalScale(Vec3(2));
    ui.layout();
    expectBox(rect(badge).box(), {540, 960}, {100, 100}, "badge scaled twice inside the half-size panel");
}

TEST_F(UiCanvasLayout, WorldPositionsAreScreenPixelsAndMovesShiftTheOffset) {
    Object& hudBox = element("MoneyHudBox", at({0, 1}, {0.5f, 0.5f}, {200, 100}, {150, -100}));
    Object& icon = element("Icon", at({0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80}));
    ui.setScreen({540, 960});
    ui.layout();

    // Pixels from the bottom-left corner, y up: the box's centre is (75, 910) on screen.
    Vec3 target = hudBox.transform().position();
    EXPECT_NEAR(target.x, 75, 1e-3f);
    EXPECT_NEAR(target.y, 960 - 50, 1e-3f);
    EXPECT_NEAR(icon.transform().position().x, 270, 1e-3f);

    // Moving the icon's transform (as a flying-icon tween does) moves the icon onto the box.
    icon.transform().setPosition(target);
    ui.layout();
    EXPECT_NEAR(glm::length(rect(icon).box().center() - rect(hudBox).box().center()), 0, 1e-2f);
    EXPECT_NEAR(glm::length(rect(icon).offset - Vec2(-540 + 150, 960 - 100)), 0, 1e-2f);
    // ...and it stays there across layouts and a change of screen.
    ui.layout();
    ui.setScreen({1080, 1920});
    ui.layout();
    EXPECT_NEAR(glm::length(rect(icon).box().center() - rect(hudBox).box().center()), 0, 1e-2f);
}
