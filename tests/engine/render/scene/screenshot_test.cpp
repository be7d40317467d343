/*
 * Draws two named meshes into a 64 x 64 offscreen view and reads back one pixel of each: one mesh
 * is registered before the view exists, the other after it was opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/egl/offscreen_view.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_components.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"
#include "tests/engine/render/scene/offscreen_fixture.h"

namespace eng {
namespace {

using ScreenshotTest = eng::test::OffscreenTest;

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
        // Without lighting the mesh colour reaches the picture unchanged, so the channels can be
        // compared with exactly 255 and 0.
        r.unlit = true;
    }
    // Both objects already carry their mesh names here, but only "early" has data so far.
    open(64, 64);
    MeshData green = makeBox();
    green.setColor({0, 255, 0, 255});
    service.registerMesh("late", green);
    Image img = capture();
    Color32 left = img.pixel(20, 32), right = img.pixel(44, 32);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(right.g, 255);
    EXPECT_EQ(right.r, 0);
}

} // namespace
} // namespace eng
