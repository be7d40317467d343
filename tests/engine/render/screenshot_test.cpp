/*
 * Renders real pictures in an offscreen GL view and checks single pixels and renderer counters. A
 * test fills the scene, opens the view on the same engine, optionally runs frames and then
 * captures; the drawing happens in the capture, not in the frames. Pixel positions are either
 * projected through the camera of the last draw list or worked out from the layout, and colours
 * are compared as ranges wherever lighting plays a part.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/egl/offscreen_view.h"
#include "engine/render/render_components.h"
#include "engine/render/render_demo.h"
#include "engine/render/render_service.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

namespace eng {
namespace {

struct ScreenshotTest : ::testing::Test {
    Engine engine;
    // Declared after engine, so it is destroyed before the engine it was created on.
    std::unique_ptr<OffscreenView> view;

    void open(int w, int h) {
        std::string error;
        view = OffscreenView::create(engine, w, h, &error, 0);
        if (!view) GTEST_SKIP() << "no GL context can be created here: " << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Time moves only by this step, so ten frames are the same sixth of a second on any
            // machine.
            engine.virtualClock()->advance(1.0 / 60);
            engine.frame();
        }
    }
    Image capture() {
        Image img = view->capture();
        if (const char* dir = std::getenv("SCRAP_SCREENSHOT_DIR"))
            writePng(img, std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              ".png");
        return img;
    }
};

TEST_F(ScreenshotTest, DemoTownShowsTheOrangeTruckOnGreenGrassUnderTheHud) {
    registerRenderDemoScene(engine, 0);
    ASSERT_FALSE(engine.loadSceneNow(0));
    open(540, 960);
    frames(10);
    EXPECT_EQ(view->renderer().lastStats().drawCalls, 0) << "headless frames draw only when captured";
    Image img = capture();
    // Read after the capture, which is what filled the counters that were still zero above.
    EXPECT_GT(view->renderer().lastStats().instances, 100);

    // The camera the captured picture was drawn with; the projection below must use the same one
    // to hit the right pixel.
    const CameraView cam = engine.service<RenderService>().lastDrawList().camera;
    Object* truck = engine.scene().find("Truck");
    ASSERT_TRUE(truck);
    // The top of the cab, lit by the sun: orange.
    auto cab = worldToScreen(cam, {540, 960}, truck->transform().transformPoint({0, 2.05f, 1.4f}));
    ASSERT_TRUE(cab);
    // 270 is the middle of the 540-wide picture; the tolerance leaves room for the cab being off
    // the truck's centre.
    EXPECT_NEAR(cab->x, 270, 60) << "the camera looks at the truck";
    Color32 c = img.pixel(static_cast<int>(cab->x), static_cast<int>(cab->y));
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 90);
    EXPECT_LT(c.g, 190);
    EXPECT_LT(c.b, 80);
    // Open grass below the truck: green above red and blue.
    Color32 g = img.pixel(60, 900);
    // Compares channels with each other, not with fixed values, so the brightness of the light
    // matters less.
    EXPECT_GT(g.g, g.r + 40);
    EXPECT_GT(g.g, g.b + 60);
    // The HUD's coin: laid out on the 1080-wide reference, drawn at half size on this screen.
    Color32 coin = img.pixel(352, 60);
    // Pixel (352, 60) is point (704, 120) of the layout, as 540 / 1080 = 0.5.
    EXPECT_GT(coin.r, 230);
    EXPECT_GT(coin.g, 180);
    EXPECT_LT(coin.b, 100);
}

TEST_F(ScreenshotTest, NamedMeshesUploadWhenTheRendererArrivesAndAfter) {
    auto& service = engine.service<RenderService>();
    MeshData red = makeBox();
    red.setColor({255, 0, 0, 255});
    service.registerMesh("early", red);
    Object& camera = engine.scene().createObject("Camera");
    auto& cam = camera.addComponent<Camera>();
    cam.background = {0, 0, 0, 1};
    cam.fieldOfView = 60;
    for (auto [name, x] : {std::pair{"early", -1.2f}, std::pair{"late", 1.2f}}) {
        Object& o = engine.scene().createObject(name);
        o.transform().setPosition({x, 0, 5});
        auto& r = o.addComponent<MeshRenderer>();
        r.meshName = name;
        r.unlit = true;
    }
    open(64, 64);
    MeshData green = makeBox();
    green.setColor({0, 255, 0, 255});
    service.registerMesh("late", green);
    Image img = capture();
    // At distance 5 a 60 degree view reaches 5 * tan(30) = 2.89 units to each side, about 11
    // pixels per unit. The boxes at -1.2 and 1.2 are therefore centred near columns 19 and 45, and
    // columns 20 and 44 fall inside them.
    Color32 left = img.pixel(20, 32), right = img.pixel(44, 32);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.g, 255);
    EXPECT_EQ(right.r, 0);
}

} // namespace
} // namespace eng
