// The renderer's toy town, drawn offscreen: the truck, the grass and the HUD where they belong.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/demo/render_demo.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"
#include "tests/engine/render/scene/offscreen_fixture.h"

namespace app {
namespace {

using namespace eng;

using ScreenshotTest = eng::test::OffscreenTest;

TEST_F(ScreenshotTest, TheTownShowsTheOrangeTruckOnGreenGrassUnderTheHud) {
    registerRenderDemoScene(engine, 0);
    ASSERT_FALSE(engine.loadSceneNow(0));
    open(540, 960);
    frames(10);
    EXPECT_EQ(view->renderer().lastStats().drawCalls, 0) << "headless frames draw only when captured";
    Image img = capture();
    EXPECT_GT(view->renderer().lastStats().instances, 100);

    const CameraView cam = engine.service<RenderService>().lastDrawList().camera;
    Object* truck = engine.scene().find("Truck");
    ASSERT_TRUE(truck);
    // The top of the cab, lit by the sun: orange.
    auto cab = worldToScreen(cam, {540, 960}, truck->transform().transformPoint({0, 2.05f, 1.4f}));
    ASSERT_TRUE(cab);
    EXPECT_NEAR(cab->x, 270, 60) << "the camera looks at the truck";
    Color32 c = img.pixel(static_cast<int>(cab->x), static_cast<int>(cab->y));
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 90);
    EXPECT_LT(c.g, 190);
    EXPECT_LT(c.b, 80);
    // Open grass below the truck: green above red and blue.
    Color32 g = img.pixel(60, 900);
    EXPECT_GT(g.g, g.r + 40);
    EXPECT_GT(g.g, g.b + 60);
    // The HUD's coin: laid out on the 1080-wide reference, drawn at half size on this screen.
    Color32 coin = img.pixel(352, 60);
    EXPECT_GT(coin.r, 230);
    EXPECT_GT(coin.g, 180);
    EXPECT_LT(coin.b, 100);
}

} // namespace
} // namespace app
