/*
 * Follows UI drawing from the UI's own draw list to the renderer's. The first test hands appendUi
 * a list made by hand and checks what carries over, the second compares text measuring on both
 * sides, and the third goes the whole way from canvas components through the render service. None
 * of them needs a GL context, since quads and texture handles are only compared, never drawn.
 */
#include <gtest/gtest.h>

#include "engine/render/scene/font_service.h"
#include "engine/render/scene/render_service.h"
#include "engine/render/scene/ui_draw.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

TEST(UiDraw, LayersQuadsAndTextCarryOver) {
    UiDrawList ui;
    UiDrawLayer& world = ui.layers.emplace_back();
    world.world = true;
    world.transform = trs({1, 2, 3});
    // The only quad with a sprite name, so the texture lookup below must be asked exactly once,
    // for "arrow".
    UiDrawQuad marking;
    marking.sprite = "arrow";
    world.items.emplace_back(marking);
    UiDrawLayer& screen = ui.layers.emplace_back();
    UiDrawQuad ring;
    ring.rect = {10, 20, 30, 40};
    ring.shape = UiShape::Circle;
    ring.fill = UiFillMethod::Radial;
    // The ring's fill settings differ from one another in kind, so a field that is dropped or
    // swapped on the way shows up in the checks below.
    ring.fillAmount = 0.3f;
    ring.fillOrigin = UiFillOrigin::Top;
    ring.fillClockwise = false;
    screen.items.emplace_back(ring);
    UiDrawText label;
    label.rect = {0, 0, 200, 50};
    label.text = "+5";
    screen.items.emplace_back(label);

    std::string error;
    auto font = Font::loadDefault(&error);
    ASSERT_TRUE(font) << error;
    DrawList out;
    std::vector<std::string> asked;
    // Stands in for the texture lookup: it records each name and answers with a fixed handle,
    // which the world quad must then carry.
    appendUi(ui, out, &*font, [&](const std::string& name) {
        asked.push_back(name);
        return TextureHandle{7};
    });
    ASSERT_EQ(out.layers.size(), 2u);
    EXPECT_EQ(out.layers[0].space, UiSpace::World);
    // World layers are tested against scene depth, so objects in front can cover them.
    EXPECT_TRUE(out.layers[0].depthTest);
    EXPECT_TRUE(approxEqual(Vec3(out.layers[0].transform[3]), Vec3(1, 2, 3)));
    EXPECT_EQ(out.layers[0].quads[0].texture, TextureHandle{7});
    EXPECT_EQ(asked, std::vector<std::string>{"arrow"});

    const auto& quads = out.layers[1].quads;
    ASSERT_EQ(quads.size(), 3u); // the ring and two glyphs
    EXPECT_EQ(quads[0].shape, ImageShape::Ellipse);
    EXPECT_EQ(quads[0].fill, FillMethod::Radial);
    EXPECT_EQ(quads[0].fillOrigin, FillOrigin::Top);
    EXPECT_FALSE(quads[0].fillClockwise);
    EXPECT_FLOAT_EQ(quads[0].rect.height, 40);
    EXPECT_EQ(quads[1].font, &*font);

    DrawList noFont;
    // Takes a null font together with an empty lookup function, although the first layer still
    // names a sprite. The ring stays, and the two glyphs are gone.
    appendUi(ui, noFont, nullptr, {});
    EXPECT_EQ(noFont.layers[1].quads.size(), 1u) << "without a font only the text is left out";
}

TEST(UiDraw, TheUiMeasuresWithTheGameFont) {
    Engine engine;
    auto& ui = engine.service<UiSystem>();
    // Has to run before the measurer is used, as it makes the UI measure with the font the glyphs
    // are drawn from.
    useGameFontForUi(engine);
    Font* font = engine.service<FontService>().font();
    ASSERT_TRUE(font);
    EXPECT_EQ(ui.textMeasurer().measure("Scrap Town", 40), font->measure("Scrap Town", 40));
}

TEST(UiDraw, TheSceneDrawListEndsWithTheHud) {
    Engine engine;
    Object& canvasObject = engine.scene().createObject("Hud");
    canvasObject.addComponent<UiCanvas>();
    Object& coin = engine.scene().createObject("Coin", &canvasObject.transform());
    coin.addComponent<UiRect>().size = {200, 200};
    coin.addComponent<UiImage>().shape = UiShape::Circle;
    Object& amount = engine.scene().createObject("Amount", &canvasObject.transform());
    amount.addComponent<UiRect>().size = {400, 100};
    amount.addComponent<UiLabel>().text = "125";

    DrawList list;
    engine.service<RenderService>().buildDrawList(list);
    ASSERT_EQ(list.layers.size(), 1u);
    const auto& quads = list.layers[0].quads;
    // One quad for the circle plus one for each character of "125"; the coin was created first and
    // comes first.
    ASSERT_EQ(quads.size(), 4u); // the coin and three digits
    EXPECT_EQ(quads[0].shape, ImageShape::Ellipse);
    // The default 1080 x 1920 screen: the coin sits in the middle.
    EXPECT_NEAR(quads[0].rect.x + quads[0].rect.width / 2, 540, 1e-3);
    EXPECT_NEAR(quads[0].rect.y + quads[0].rect.height / 2, 960, 1e-3);
}

} // namespace
} // namespace eng
