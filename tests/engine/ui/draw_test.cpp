/*
 * Lays out UI elements on screen, world and pinned canvases and checks text sizes, draw lists and
 * hit tests against numbers worked out by hand. Most tests build a small hierarchy, ask the UI
 * system for a draw list and read its layers and items in order. Building the list also does the
 * layout, so changes to transforms, the camera or the projector show up in the next build. Layout
 * boxes measure y upwards from the bottom of the screen, while draw rectangles measure it
 * downwards from the top. The last tests drive UI components through tweens and through the type
 * registry.
 */
#include <gtest/gtest.h>

#include <variant>

#include "engine/scene/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using namespace uitest;

namespace {

// A measurer with its own metrics, standing in for the renderer's font.
struct WideMeasurer : TextMeasurer {
    // Records the wrap width of the latest call, and is mutable because measure is const. -1 means
    // that measure has not been called yet.
    mutable float lastWrap = -1;
    // One em per byte and two ems per line, so the results can't be mistaken for the default's. A
    // wrap width of 0 means no wrapping; text too wide for a positive one takes exactly that width
    // and four ems of height.
    Vec2 measure(std::string_view text, float fontSize, float wrapWidth) const override {
        lastWrap = wrapWidth;
        float w = static_cast<float>(text.size()) * fontSize;
        if (wrapWidth > 0 && w > wrapWidth) return {wrapWidth, 4 * fontSize};
        return {w, 2 * fontSize};
    }
};

// A bad index or an item of the other kind throws here, which fails the test instead of reading
// the wrong data.
const UiDrawQuad& quad(const UiDrawLayer& l, std::size_t i) {
    return std::get<UiDrawQuad>(l.items.at(i));
}
const UiDrawText& text(const UiDrawLayer& l, std::size_t i) {
    return std::get<UiDrawText>(l.items.at(i));
}

void expectRect(const UiDrawRect& r, float x, float y, float w, float h, const char* what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

// Maps a point of a layer's plane into the world. The 1 in the last place makes the translation
// count.
Vec3 apply(const Mat4& m, float x, float y) {
    return Vec3(m * Vec4(x, y, 0, 1));
}

} // namespace

using UiLabels = UiTest;

TEST_F(UiLabels, LabelsSizeToWhatTheMeasurerSays) {
    // Anchor and pivot are both the top-left corner, 40 in and 40 down, so the top edge lies at
    // 1920 - 40 = 1880. The size of 10 by 10 is only a placeholder that fitting replaces.
    Object& counter = element("Counter", at({0, 1}, {0, 1}, {10, 10}, {40, -40}));
    auto& label = counter.addComponent<UiLabel>();
    label.text = "3 / 10";
    label.fontSize = 40;
    label.sizeToFit = true;

    // The stand-in: half an em per character, 1.2 ems per line.
    ui.layout();
    // Six characters at half of 40 make 120, and one line is 1.2 * 40 = 48. The box is given by
    // its lower left corner, hence the subtraction from the top edge.
    expectBox(rect(counter).box(), {40, 1880 - 48}, {120, 48}, "fixed advance");

    WideMeasurer wide;
    ui.setTextMeasurer(&wide);
    // The new measurer takes effect at the next layout: 6 * 40 = 240 wide and 2 * 40 = 80 high.
    ui.layout();
    // The pivot (top-left) stays; the box grows right and down.
    expectBox(rect(counter).box(), {40, 1880 - 80}, {240, 80}, "injected measurer");
    EXPECT_EQ(wide.lastWrap, 0);

    // Wrapping keeps the laid-out width and asks for the height at that width.
    label.wrap = true;
    // The text would need 240, so at 200 it wraps and the measurer answers 4 * 40 = 160 for the
    // height. The width is kept and the 10 is replaced.
    rect(counter).size = {200, 10};
    ui.layout();
    EXPECT_EQ(wide.lastWrap, 200);
    expectBox(rect(counter).box(), {40, 1880 - 160}, {200, 160}, "wrapped");

    // Null brings the default measurer back, as the next check shows. It also lets go of the local
    // one before that goes out of scope.
    ui.setTextMeasurer(nullptr);
    EXPECT_EQ(label.preferredSize(ui.textMeasurer(), 0), Vec2(120, 48));
}

TEST(UiTextMeasure, FixedAdvanceBreaksLinesLikeAFont) {
    FixedAdvanceMeasurer m; // 0.5 em per code point, 1.2 em lines
    // Empty text has no line at all, so its height is zero and not one line.
    EXPECT_EQ(m.measure("", 10), Vec2(0, 0));
    EXPECT_EQ(m.measure("+5", 10), Vec2(10, 12));
    // The widest line counts: four characters at 5 make 20, and two lines make 24.
    EXPECT_EQ(m.measure("ab\nabcd", 10), Vec2(20, 24));
    EXPECT_EQ(m.measure("\xC3\xA9t\xC3\xA9", 10), Vec2(15, 12)); // three code points, five bytes
    // "aaa bbb cc" at 5 per character: 50 wide, or 35 / 15 + ... when it must fit 40.
    EXPECT_EQ(m.measure("aaa bbb cc", 10, 40), Vec2(35, 24));
    // Two words with their space need 35, which is more than 20, so each word gets a line. The
    // space at a break adds nothing to the width: 3 * 5 = 15, and 3 * 12 = 36.
    EXPECT_EQ(m.measure("aaa bbb cc", 10, 20), Vec2(15, 36));
    EXPECT_EQ(m.measure("unbreakable", 10, 20), Vec2(55, 12)); // a long word keeps its own line
}

using UiDraw = UiTest;

TEST_F(UiDraw, DrawListIsInScreenPixelsAndHierarchyOrder) {
    ui.setScreen({540, 960}); // half a pixel per canvas unit
    // 400 by 200 units become 200 by 100 pixels about the screen's centre at (270, 480), which
    // puts the top-left corner at (170, 430).
    Object& panel = element("Panel", at({0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}));
    auto& bg = panel.addComponent<UiImage>();
    bg.shape = UiShape::Rounded;
    bg.cornerRadius = 20;
    bg.color = {0.1f, 0.6f, 0.6f, 1};
    Object& amount = element("Amount", stretched(), &panel);
    auto& label = amount.addComponent<UiLabel>();
    label.text = "+5";
    label.fontSize = 40;
    label.outlineWidth = 4;
    // Anchored to the panel's bottom-right corner, pixel (370, 530), and centred on it. At 50
    // pixels a side it begins at (345, 505).
    Object& ring = element("Ring", at({1, 0}, {0.5f, 0.5f}, {100, 100}), &panel);
    auto& fill = ring.addComponent<UiImage>();
    fill.shape = UiShape::Circle;
    fill.fillMethod = UiFillMethod::Radial;
    fill.fillOrigin = UiFillOrigin::Top;
    fill.fillAmount = 1.7f; // set past full by a scene file: drawn full
    Object& hidden = element("Hidden", stretched(), &panel);
    hidden.addComponent<UiImage>();
    hidden.setActive(false);
    // Active but fully transparent. Like the inactive element before it, it must leave no item in
    // the list.
    Object& clear = element("Clear", stretched(), &panel);
    clear.addComponent<UiImage>().color.a = 0;

    Object& backObject = engine.scene().createObject("Backdrop");
    auto& back = backObject.addComponent<UiCanvas>();
    // The backdrop is created after the other canvas, so only the lower sort order can put its
    // layer first.
    back.sortOrder = -1;
    Object& sky = engine.scene().createObject("Sky", &backObject.transform());
    sky.addComponent<UiRect>().stretch();
    sky.addComponent<UiImage>().sprite = "sky";

    UiDrawList list;
    ui.buildDrawList(list);
    EXPECT_EQ(list.screenSize, Vec2(540, 960));
    ASSERT_EQ(list.layers.size(), 2u);
    const UiDrawLayer& under = list.layers[0];
    const UiDrawLayer& hud = list.layers[1];
    EXPECT_FALSE(hud.world);
    ASSERT_EQ(under.items.size(), 1u);
    EXPECT_EQ(quad(under, 0).sprite, "sky");
    expectRect(quad(under, 0).rect, 0, 0, 540, 960);

    // Five elements but three items, in the order of the hierarchy: the panel, its label and the
    // ring.
    ASSERT_EQ(hud.items.size(), 3u);
    const UiDrawQuad& panelQuad = quad(hud, 0);
    expectRect(panelQuad.rect, 170, 430, 200, 100, "panel");
    EXPECT_EQ(panelQuad.shape, UiShape::Rounded);
    EXPECT_FLOAT_EQ(panelQuad.cornerRadius, 10);
    EXPECT_TRUE(approxEqual(panelQuad.color, bg.color));
    const UiDrawText& amountText = text(hud, 1);
    EXPECT_EQ(amountText.text, "+5");
    expectRect(amountText.rect, 170, 430, 200, 100, "label");
    EXPECT_FLOAT_EQ(amountText.fontSize, 20);
    EXPECT_FLOAT_EQ(amountText.outlineWidth, 2);
    const UiDrawQuad& ringQuad = quad(hud, 2);
    expectRect(ringQuad.rect, 345, 505, 50, 50, "ring on the panel's bottom-right corner");
    EXPECT_EQ(ringQuad.fill, UiFillMethod::Radial);
    EXPECT_EQ(ringQuad.fillOrigin, UiFillOrigin::Top);
    EXPECT_FLOAT_EQ(ringQuad.fillAmount, 1);

    // A punch on the label grows its text with its box.
    amount.transform().setLocalScale(Vec3(1.5f));
    // The same list is filled again and its old layers are replaced. The font is 40 * 0.5 * 1.5 =
    // 30, and the box grows about its centre to 300 by 150, so its corner moves to (120, 405).
    ui.buildDrawList(list);
    EXPECT_FLOAT_EQ(text(list.layers[1], 1).fontSize, 30);
    expectRect(text(list.layers[1], 1).rect, 120, 405, 300, 150, "punched label");
}

TEST_F(UiDraw, WorldCanvasesAndLooseSpritesAreWorldLayersUnderTheHud) {
    Object& signObject = engine.scene().createObject("Sign");
    signObject.transform().setPosition({10, 3, 5});
    signObject.transform().setLocalScale(Vec3(0.01f)); // 100 units a metre
    auto& sign = signObject.addComponent<UiCanvas>();
    sign.mode = UiCanvasMode::World;
    // 200 by 100 units at 0.01 make a sign of 2 by 1 metres. With its centre at (10, 3) the
    // corners are (9, 3.5) and (11, 2.5).
    sign.size = {200, 100};
    Object& face = engine.scene().createObject("Face", &signObject.transform());
    face.addComponent<UiRect>().stretch();
    face.addComponent<UiImage>();
    face.addComponent<UiButton>(); // world canvases take no pointers

    Object& marking = engine.scene().createObject("PortMarking");
    marking.transform().setPosition({0, 0.01f, 0});
    marking.transform().setEulerAngles({90, 0, 0}); // lying on the ground
    auto& sprite = marking.addComponent<UiSprite>();
    sprite.sprite = "port";
    sprite.worldSize = {2, 4};
    sprite.color = {1, 0.5f, 0, 1};

    Object& icon = element("Icon", at({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}));
    icon.addComponent<UiSprite>().sprite = "coin"; // inside a canvas: drawn in its rectangle

    UiDrawList list;
    ui.buildDrawList(list);
    ASSERT_EQ(list.layers.size(), 3u);
    const UiDrawLayer& signLayer = list.layers[0];
    ASSERT_TRUE(signLayer.world);
    // Only the image gives an item; the button beside it draws nothing.
    ASSERT_EQ(signLayer.items.size(), 1u);
    const UiDrawRect& r = quad(signLayer, 0).rect;
    // The layer's top-left corner is up and to the left of the sign's centre, in metres.
    EXPECT_NEAR(glm::length(apply(signLayer.transform, r.x, r.y) - Vec3(9, 3.5f, 5)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(apply(signLayer.transform, r.x + r.width, r.y + r.height) - Vec3(11, 2.5f, 5)), 0,
                1e-5f);
    EXPECT_EQ(ui.hitTest({540, 960}), nullptr);

    const UiDrawLayer& markingLayer = list.layers[1];
    ASSERT_TRUE(markingLayer.world);
    const UiDrawQuad& m = quad(markingLayer, 0);
    EXPECT_EQ(m.sprite, "port");
    Vec3 a = apply(markingLayer.transform, m.rect.x, m.rect.y);
    Vec3 b = apply(markingLayer.transform, m.rect.x + m.rect.width, m.rect.y + m.rect.height);
    // Both opposite corners lie at the marking's own height, so the sprite is flat on the ground.
    // Its width of 2 then runs along x and its height of 4 along z; the differences are taken
    // without sign because either corner may come first.
    EXPECT_NEAR(a.y, 0.01f, 1e-5f);
    EXPECT_NEAR(b.y, 0.01f, 1e-5f);
    EXPECT_NEAR(std::abs(a.x - b.x), 2, 1e-5f);
    EXPECT_NEAR(std::abs(a.z - b.z), 4, 1e-5f);

    const UiDrawLayer& hud = list.layers[2];
    EXPECT_FALSE(hud.world);
    ASSERT_EQ(hud.items.size(), 1u);
    EXPECT_EQ(quad(hud, 0).sprite, "coin");
    // A 100 unit square about the centre of a 1080 by 1920 screen, one pixel to the unit. The
    // world layers come before this one in the list.
    expectRect(quad(hud, 0).rect, 490, 910, 100, 100);
}

TEST_F(UiDraw, FacingCanvasesTurnToTheCamera) {
    // A floating "+5" spawned above a truck that has turned a quarter.
    Object& popupObject = engine.scene().createObject("Popup");
    popupObject.transform().setPosition({4, 2, 0});
    popupObject.transform().setEulerAngles({0, 90, 0});
    popupObject.transform().setLocalScale(Vec3(0.01f));
    auto& popup = popupObject.addComponent<UiCanvas>();
    popup.mode = UiCanvasMode::World;
    popup.faceCamera = true;
    Object& plus = engine.scene().createObject("Text", &popupObject.transform());
    plus.addComponent<UiRect>().stretch();
    plus.addComponent<UiLabel>().text = "+5";

    // Reads the first layer's axes from a freshly built list. Subtracting the mapped origin
    // removes the translation and normalizing removes the scale, so only the direction is left.
    auto axes = [&](Vec3& right, Vec3& down) {
        UiDrawList list;
        ui.buildDrawList(list);
        const Mat4& m = list.layers.at(0).transform;
        right = glm::normalize(apply(m, 1, 0) - apply(m, 0, 0));
        down = glm::normalize(apply(m, 0, 1) - apply(m, 0, 0));
        EXPECT_NEAR(glm::length(apply(m, 0, 0) - Vec3(4, 2, 0)), 0, 1e-5f);    // it stays where it was put
        EXPECT_NEAR(glm::length(apply(m, 100, 0) - apply(m, 0, 0)), 1, 1e-5f); // and keeps its size
    };
    Vec3 right, down;
    axes(right, down); // no camera known yet: the object's own turn
    EXPECT_NEAR(glm::length(right - popupObject.transform().right()), 0, 1e-5f);

    const Quat camera = fromEuler({50, 0, 0}); // looking down at the town
    ui.setCameraRotation(camera);
    // The canvas now takes the camera's turn in place of the object's quarter turn. The layer's y
    // axis points down, so it must be the exact opposite of the camera's up, and their sum is
    // zero.
    axes(right, down);
    EXPECT_NEAR(glm::length(right - camera * kRight), 0, 1e-5f);
    EXPECT_NEAR(glm::length(down + camera * kUp), 0, 1e-5f);
}

// A sign the camera comes right up to is drawn no taller than a share of the screen, about its
// centre; farther off it keeps its own size.
TEST_F(UiDraw, AWorldSignNearTheCameraNeverCoversTheView) {
    Object& signObject = engine.scene().createObject("PriceBoard");
    signObject.transform().setPosition({0, 0, 10});
    signObject.transform().setLocalScale(Vec3(0.01f)); // 1 x 1 metre
    auto& sign = signObject.addComponent<UiCanvas>();
    sign.mode = UiCanvasMode::World;
    sign.size = {100, 100};
    Object& text = engine.scene().createObject("Price", &signObject.transform());
    text.addComponent<UiRect>().stretch();
    text.addComponent<UiLabel>().text = "1800";
    // A pinhole camera at the origin looking down +z, 1000 pixels of focal length.
    ui.setProjector([](Vec3 w) -> std::optional<Vec3> {
        // A point at or behind the camera has no place on screen; returning nothing here also
        // avoids a division by zero.
        if (w.z <= 0.01f) return std::nullopt;
        return Vec3(540 + 1000 * w.x / w.z, 960 - 1000 * w.y / w.z, w.z);
    });
    // Turns the drawn height back into pixels: metres times focal length over distance. This holds
    // because the sign faces straight along z. The canvas is 100 units high about its centre, so
    // its edges are at -50 and 50.
    auto seenHeight = [&] {
        UiDrawList list;
        ui.buildDrawList(list);
        const Mat4& m = list.layers.at(0).transform;
        const Vec3 top = apply(m, 0, -50), bottom = apply(m, 0, 50); // the canvas's top and bottom edge
        return 1000 * glm::length(top - bottom) / signObject.transform().position().z;
    };
    EXPECT_NEAR(seenHeight(), 100, 0.5f) << "10 m off, 1 m tall: 100 pixels, its own size";
    signObject.transform().setPosition({0, 0, 2});
    // Unlimited, the sign would be 1000 * 1 / 2 = 500 pixels high. The layer's transform is shrunk
    // instead, until the sign takes up the allowed share of the 1920 pixels.
    EXPECT_NEAR(seenHeight(), UiSystem::kWorldSignShare * 1920, 1) << "2 m off it would be 500 pixels";
}

TEST_F(UiDraw, PinnedCanvasFollowsItsObjectOnScreen) {
    Object& siteObject = engine.scene().createObject("SiteLabel");
    siteObject.transform().setPosition({1, 2, 5});
    auto& pinned = siteObject.addComponent<UiCanvas>();
    pinned.mode = UiCanvasMode::Pinned;
    pinned.size = {200, 100};
    Object& body = engine.scene().createObject("Body", &siteObject.transform());
    body.addComponent<UiRect>().stretch();
    auto& button = body.addComponent<UiButton>();

    // Not drawn until a camera can say where it is.
    UiDrawList list;
    ui.buildDrawList(list);
    // The single layer is the fixture's own canvas; the pinned one is left out as long as no
    // projector is set.
    EXPECT_EQ(list.layers.size(), 1u);
    EXPECT_FALSE(pinned.shown());

    // The projector refers to this flag, so changing it later moves the object out of view without
    // setting a new projector.
    bool behind = false;
    ui.setProjector([&](Vec3 w) -> std::optional<Vec3> {
        if (behind) return std::nullopt;
        return Vec3(540 + w.x * 100, 960 - w.y * 100, w.z);
    });
    ui.buildDrawList(list);
    ASSERT_EQ(list.layers.size(), 2u);
    // World (1, 2) projects to 540 + 100 = 640 and 960 - 200 = 760, and the canvas is centred
    // there.
    expectBox(body.getComponent<UiRect>()->screenBox(), {640 - 100, 760 - 50}, {200, 100});
    EXPECT_EQ(ui.hitTest({640, 760}), &button);

    siteObject.transform().setPosition({-2, 0, 5});
    // A layout alone, without a new draw list, is enough for hit tests to find the button at its
    // new place: 540 - 200 = 340.
    ui.layout();
    EXPECT_EQ(ui.hitTest({340, 960}), &button);

    behind = true;
    ui.buildDrawList(list);
    EXPECT_EQ(list.layers.size(), 1u);
    // A canvas that is not shown takes no pointers either, not even where its button last was.
    EXPECT_EQ(ui.hitTest({340, 960}), nullptr);
}

TEST_F(UiDraw, TweensDriveColourAndFill) {
    Object& filler = element("Filler", at({0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}));
    auto& image = filler.addComponent<UiImage>();
    image.fillMethod = UiFillMethod::Radial;
    image.fillAmount = 0;
    auto& label = filler.addComponent<UiLabel>();
    label.text = "50";
    tween::fill(image, 1, 1).ease(Ease::Linear);
    tween::color(label, Color{1, 0, 0, 1}, 0.5f);
    // Thirty frames make 0.6 s, so the linear fill is at 0.6 and the half-second colour tween has
    // ended. The second loop takes the time to 1.2 s, past the end of the fill.
    for (int i = 0; i < 30; ++i) {
        engine.virtualClock()->advance(0.02);
        engine.frame();
    }
    EXPECT_NEAR(image.fillAmount, 0.6f, 0.03f);
    EXPECT_TRUE(approxEqual(label.color, Color{1, 0, 0, 1}));
    for (int i = 0; i < 30; ++i) {
        engine.virtualClock()->advance(0.02);
        engine.frame();
    }
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
    EXPECT_FALSE(tween::isTweening(image));
}

TEST(UiTypes, EveryComponentIsBuiltFromTheRegistry) {
    registerUiTypes();
    // Registering a second time must do no harm, as more than one caller may do it.
    registerUiTypes();
    Engine engine;
    Object& o = engine.scene().createObject("Everything");
    for (const char* name :
         {"UiCanvas", "UiRect", "UiSafeArea", "UiLabel", "UiImage", "UiSprite", "UiButton", "UiJoystick"}) {
        const TypeInfo* t = registry().find(name);
        // The asserts leave the test at once, so a missing type is reported by name and never
        // dereferenced.
        ASSERT_NE(t, nullptr) << name;
        ASSERT_TRUE(t->create) << name;
        t->create(o);
    }
    const TypeInfo* image = registry().find("UiImage");
    EXPECT_EQ(image->field("fillMethod")->type->describe(), "enum UiFillMethod");
    EXPECT_EQ(registry().find("UiButton")->field("onClick")->type->kind, FieldKind::Event);
    EXPECT_EQ(registry().find("UiJoystick")->field("knob")->type->kind, FieldKind::ObjectRef);
    EXPECT_EQ(registry().find("UiRect")->field("anchorMin")->type->kind, FieldKind::Vec2);

    // Scene events reach the operations; a fill set through one is kept in range.
    auto* img = o.getComponent<UiImage>();
    // The operation itself limits the stored value to 1. Writing the field directly can leave it
    // above full, and then the limit is applied only when the image is drawn.
    EXPECT_TRUE(invokeOperation(*img, "SetFillAmount", 2.5f));
    EXPECT_EQ(img->fillAmount, 1);
    EXPECT_TRUE(invokeOperation(*o.getComponent<UiLabel>(), "SetText", std::string("MAX")));
    EXPECT_EQ(o.getComponent<UiLabel>()->text, "MAX");
    EXPECT_TRUE(invokeOperation(*o.getComponent<UiButton>(), "SetInteractable", false));
    EXPECT_FALSE(o.getComponent<UiButton>()->interactable);
}
