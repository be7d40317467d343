/*
 * Draws small scenes with a real GL renderer into an offscreen target, reads the picture back and
 * compares single pixels with colours worked out by hand. The fixture owns one draw list; a test
 * fills it, draw() renders it, and the list stays filled afterwards, so a second draw() in the
 * same test shows the earlier content too unless the test clears it. Sample points are either
 * fixed pixels or world points projected through the same camera that drew the picture. Pixel rows
 * count from the top. Where no GL context can be made, the tests are skipped, not failed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/platform/egl/headless_gl.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

::testing::AssertionResult near(Color32 got, Color32 want, int tolerance = 2) {
    // Taking the channels as int lets the difference go below zero before abs. The tolerance is in
    // steps of a channel's 0 to 255 range, so a 0.5 that comes out as 127 on one side and 128 on
    // the other still matches.
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
        d(got.a, want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ", " << int(got.a) << ") want (" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

// Expected colours go through the same toColor32 conversion, so tests can state them as 0 to 1
// values. Alpha defaults to 1 and near() compares it too, so these checks also demand an opaque
// picture.
Color32 c32(float r, float g, float b, float a = 1) {
    return toColor32({r, g, b, a});
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

class RenderTest : public ::testing::Test {
protected:
    // The context must come first, because the renderer makes its GL objects in it. GTEST_SKIP and
    // ASSERT_TRUE both return from SetUp, and the test body then does not run, so tests may use
    // renderer_ without a check. Shadows start switched off to keep expected colours and draw call
    // counts simple; a test that wants them turns them on.
    void SetUp() override {
        std::string error;
        context_ = HeadlessGlContext::create(&error);
        if (!context_) GTEST_SKIP() << "no GL context can be created here: " << error;
        renderer_ = Renderer::create(&error);
        ASSERT_TRUE(renderer_) << error;
        list_.clearColor = kBlack;
        list_.light.shadows = false;
    }

    // Draws the list offscreen and, when SCRAP_SCREENSHOT_DIR is set, keeps the picture.
    Image draw(int w = 64, int h = 64, int samples = 0) {
        RenderTarget target(w, h, samples);
        EXPECT_TRUE(target.valid());
        renderer_->render(list_, target);
        Image img = target.readPixels();
        // The file is named after the test alone, so the pictures of a test that draws several
        // times all go to the same path.
        if (const char* dir = std::getenv("SCRAP_SCREENSHOT_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            writePng(img, std::string(dir) + "/" + info->name() + ".png");
        }
        return img;
    }

    // The world point must be one the camera can project, as the result is dereferenced directly.
    // The size must be that of the picture being sampled, or the pixel will not line up.
    Vec2 screenOf(Vec3 world, Vec2 size) { return Vec2(*worldToScreen(list_.camera, size, world)); }
    // The casts cut off the fraction: x 40.9 reads pixel column 40.
    Color32 at(const Image& img, Vec2 p) { return img.pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }

    // The forward axis serves as the up hint because world up is parallel to a straight-down view
    // and would leave the turn about it undefined.
    void lookStraightDown(float height) {
        list_.camera.position = {0, height, 0};
        list_.camera.rotation = lookRotation(kDown, kForward); // screen up is +z, screen right +x
    }

    // Members are destroyed in reverse order, so the renderer goes while its context still exists.
    // Keep context_ declared before renderer_.
    std::unique_ptr<HeadlessGlContext> context_;
    std::unique_ptr<Renderer> renderer_;
    DrawList list_;
};

// The two corners must show the clear colour and the centre the box, each within one step, so no
// lighting may touch an unlit colour.
TEST_F(RenderTest, ClearColourAndUnlitColourAreExact) {
    list_.clearColor = {0.2f, 0.4f, 0.6f, 1};
    list_.draw(MeshKind::Box, trs({0, 0, 5}), unlitMaterial({1, 0.5f, 0, 1}));
    Image img = draw();
    EXPECT_TRUE(near(img.pixel(0, 0), c32(0.2f, 0.4f, 0.6f), 1));
    EXPECT_TRUE(near(img.pixel(63, 63), c32(0.2f, 0.4f, 0.6f), 1));
    EXPECT_TRUE(near(img.pixel(32, 32), c32(1, 0.5f, 0), 1));
}

TEST_F(RenderTest, RightIsRightAndUpIsTheTopOfThePicture) {
    list_.draw(MeshKind::Box, trs({2, 0, 8}), unlitMaterial(kGreen));
    list_.draw(MeshKind::Box, trs({0, 2, 8}), unlitMaterial(kBlue));
    Image img = draw();
    Vec2 green = screenOf({2, 0, 8}, {64, 64}), blue = screenOf({0, 2, 8}, {64, 64});
    // These two guards keep the samples well away from the centre. With green.x above 40, the
    // mirrored column 64 - x is below 24, so a picture flipped left to right would show green
    // there.
    ASSERT_GT(green.x, 40);
    ASSERT_LT(blue.y, 24);
    EXPECT_TRUE(near(at(img, green), c32(0, 1, 0)));
    EXPECT_TRUE(near(at(img, blue), c32(0, 0, 1)));
    EXPECT_TRUE(near(img.pixel(64 - static_cast<int>(green.x), 32), c32(0, 0, 0))); // nothing on the left
}

TEST_F(RenderTest, OnlyOutwardFacesAreDrawn) {
    // From inside a box every face is seen from behind, so nothing shows.
    list_.draw(MeshKind::Box, trs({0, 0, 0}, kIdentity, Vec3(4)), unlitMaterial(kRed));
    // The sphere is smaller than the box and also surrounds the camera, so a renderer that drew
    // back faces would show one of the two colours at both sample points.
    list_.draw(MeshKind::Sphere, trs({0, 0, 0}, kIdentity, Vec3(3)), unlitMaterial(kGreen));
    Image img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), c32(0, 0, 0)));
    EXPECT_TRUE(near(img.pixel(5, 60), c32(0, 0, 0)));
}

// Sky 0.2 plus sun 0.8 makes exactly 1, so the ground should show its base colour unchanged, for
// instance 0.5 * (0.2 + 0.8) = 0.5 for red.
TEST_F(RenderTest, SunAndSkyLightTheGround) {
    lookStraightDown(10);
    list_.light.direction = kDown;
    list_.light.intensity = 0.8f;
    list_.ambient.sky = {0.2f, 0.2f, 0.2f, 1};
    list_.ambient.ground = {0, 0, 0, 1};
    list_.draw(MeshKind::Plane, trs({0, 0, 0}, kIdentity, Vec3(40, 1, 40)),
               colorMaterial({0.5f, 0.25f, 1, 1}));
    Image img = draw();
    // base * (sky + sun), the ground facing straight up at a sun straight overhead.
    EXPECT_TRUE(near(img.pixel(32, 32), c32(0.5f, 0.25f, 1)));
    // A point far from the centre must match as well, since the sun is a direction and its light
    // does not fall off.
    EXPECT_TRUE(near(img.pixel(3, 60), c32(0.5f, 0.25f, 1)));
}

TEST_F(RenderTest, ShadowFallsAwayFromTheSun) {
    lookStraightDown(10);
    // The sun drops one unit for each unit it moves along +x, so a point at height y throws its
    // shadow y further right. The cube's lower left edge (-1, 2) lands on x 1 and its upper right
    // edge (1, 4) on x 5.
    list_.light.direction = glm::normalize(Vec3(1, -1, 0));
    list_.light.intensity = 0.8f;
    list_.light.shadows = true;
    list_.light.shadowStrength = 1;
    list_.ambient.sky = {0.2f, 0.2f, 0.2f, 1};
    list_.ambient.ground = {0, 0, 0, 1};
    const Color ground{0.5f, 0.5f, 0.5f, 1};
    list_.draw(MeshKind::Plane, trs({0, 0, 0}, kIdentity, Vec3(40, 1, 40)), colorMaterial(ground), false);
    // Floating 2 m cube from y 2 to 4: its shadow lies on x 1..5 of the ground.
    list_.draw(MeshKind::Box, trs({0, 3, 0}, kIdentity, Vec3(2)), colorMaterial(kWhite));
    Image img = draw(128, 128);
    // The ground and the box top meet the sun at 45 degrees, so they get 0.8 * cos 45, about
    // 0.566. Lit ground is then 0.5 * (0.2 + 0.566), about 0.383, while shaded ground keeps only
    // the sky part, 0.5 * 0.2 = 0.1.
    const float sun = 0.8f * 0.70710678f;
    // From 10 m up, the cube itself hides the ground only to about x 1.67, so x 3.5 is both in
    // view and well inside the shadow.
    Color32 shaded = at(img, screenOf({3.5f, 0, 0}, {128, 128}));
    Color32 lit = at(img, screenOf({-3, 0, 0}, {128, 128}));
    EXPECT_TRUE(near(lit, c32(0.5f * (0.2f + sun), 0.5f * (0.2f + sun), 0.5f * (0.2f + sun))));
    EXPECT_TRUE(near(shaded, c32(0.1f, 0.1f, 0.1f)));
    // The shadow's edge is soft: between the two, a blend.
    Color32 edge = at(img, screenOf({5, 0, 0.3f}, {128, 128}));
    // Only the order is tested, not the exact blend: the edge may lie anywhere from shaded to lit,
    // with a slack of 3 steps at either end.
    EXPECT_GT(edge.r + 3, shaded.r);
    EXPECT_LT(edge.r, lit.r + 3);
    // The sunlit top of the box is not in its own shadow.
    Color32 top = at(img, screenOf({0, 4, 0}, {128, 128}));
    EXPECT_TRUE(near(top, c32(0.2f + sun, 0.2f + sun, 0.2f + sun)));
}

// Half red over blue gives 0.5 * red + 0.5 * blue. The expected alpha is 1, so blending must leave
// the picture opaque although the material's alpha is 0.5.
TEST_F(RenderTest, SeeThroughColourBlendsOverWhatIsBehind) {
    list_.clearColor = kBlue;
    list_.draw(MeshKind::Box, trs({0, 0, 5}), unlitMaterial({1, 0, 0, 0.5f}));
    Image img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), c32(0.5f, 0, 0.5f)));
}

// The boxes alternate between two colours, yet the expected count is one call per mesh: colour
// must travel with the instance and not split the batch. 200 boxes and 10 spheres make 210
// instances.
TEST_F(RenderTest, RepeatedMeshesDrawInOneCallPerMesh) {
    for (int i = 0; i < 200; ++i)
        list_.draw(MeshKind::Box, trs({float(i % 20) - 10, float(i / 20) - 5, 30}, kIdentity, Vec3(0.5f)),
                   colorMaterial(i % 2 ? kRed : kGreen));
    for (int i = 0; i < 10; ++i)
        list_.draw(MeshKind::Sphere, trs({float(i) - 5, -8, 30}), colorMaterial(kBlue));
    draw();
    EXPECT_EQ(renderer_->lastStats().drawCalls, 2);
    EXPECT_EQ(renderer_->lastStats().instances, 210);
    list_.light.shadows = true;
    // The list still holds all 210 meshes, so the second picture costs the 2 calls of before plus
    // 2 for the shadow map.
    draw();
    EXPECT_EQ(renderer_->lastStats().drawCalls, 4); // the shadow map adds one per mesh
}

// White times the green vertex colour leaves green, which shows that the vertex colour reaches the
// picture.
TEST_F(RenderTest, CustomMeshesCarryVertexColoursAndBadOnesAreRefused) {
    MeshData data = makeBox();
    data.setColor({0, 255, 0, 255});
    MeshHandle custom = renderer_->createMesh(data);
    ASSERT_TRUE(custom);
    list_.draw(custom, trs({0, 0, 5}), unlitMaterial(kWhite));
    EXPECT_TRUE(near(draw().pixel(32, 32), c32(0, 1, 0)));

    // The list keeps its entry with the old handle after this, so the next draw shows that a stale
    // handle is skipped and costs no draw call.
    renderer_->destroyMesh(custom);
    EXPECT_TRUE(near(draw().pixel(32, 32), c32(0, 0, 0))); // a destroyed mesh draws nothing
    EXPECT_EQ(renderer_->lastStats().drawCalls, 0);

    CaptureSink log;
    // The error below is provoked on purpose, so it is kept off stderr and counted through the
    // sink instead.
    log::setStderrEnabled(false);
    MeshData bad = makeBox();
    // Index 1000 points past the box's vertices. createMesh has to refuse it with an empty handle
    // and one logged error.
    bad.indices.push_back(1000);
    EXPECT_FALSE(renderer_->createMesh(bad));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    log::setStderrEnabled(true);

    // Destroying a built-in handle must have no effect, or the red box drawn next would be
    // missing.
    renderer_->destroyMesh(meshHandle(MeshKind::Box)); // built-ins stay
    list_.meshes.clear();
    list_.draw(MeshKind::Box, trs({0, 0, 5}), unlitMaterial(kRed));
    EXPECT_TRUE(near(draw().pixel(32, 32), c32(1, 0, 0)));
}

// A multisampled target cannot be read directly in GL and has to be resolved to one sample per
// pixel first. Both samples lie away from the sphere's outline, where all samples of a pixel agree
// and the colour is exact.
TEST_F(RenderTest, MultisampledTargetResolvesWhenRead) {
    list_.draw(MeshKind::Sphere, trs({0, 0, 5}), unlitMaterial(kRed));
    Image img = draw(64, 64, 4);
    EXPECT_TRUE(near(img.pixel(32, 32), c32(1, 0, 0)));
    EXPECT_TRUE(near(img.pixel(0, 0), c32(0, 0, 0)));
}

TEST_F(RenderTest, BillboardsFaceTheCameraAndTurnClockwise) {
    list_.camera.position = {3, 4, -2};
    // The view is oblique but aimed at the billboard's centre, so the quad lands around pixel (32,
    // 32), and pixels 26 and 38 fall in its left and right, or upper and lower, halves.
    list_.camera.rotation = lookRotation(Vec3(0, 0, 6) - list_.camera.position);
    // Texels: red, green on top; blue, white below.
    Image tex(2, 2);
    tex.setPixel(0, 0, {255, 0, 0, 255});
    tex.setPixel(1, 0, {0, 255, 0, 255});
    tex.setPixel(0, 1, {0, 0, 255, 255});
    tex.setPixel(1, 1, {255, 255, 255, 255});
    TextureHandle t = renderer_->createTexture(tex, false);
    Billboard b;
    b.position = {0, 0, 6};
    b.size = {4, 4};
    b.texture = t;
    list_.billboard(b);
    Image img = draw();
    EXPECT_TRUE(near(img.pixel(26, 26), c32(1, 0, 0)));
    EXPECT_TRUE(near(img.pixel(38, 26), c32(0, 1, 0)));
    EXPECT_TRUE(near(img.pixel(26, 38), c32(0, 0, 1)));
    // A quarter turn clockwise moves the lower left texel, blue, to the upper left, and the upper
    // left one, red, to the upper right.
    list_.billboards[0].rotation = 90;
    img = draw();
    EXPECT_TRUE(near(img.pixel(26, 26), c32(0, 0, 1)));
    EXPECT_TRUE(near(img.pixel(38, 26), c32(1, 0, 0)));
}

// One quad with the pixels that must or must not be covered when it is drawn alone on a 40 x 40
// picture. The name appears in the failure message.
struct UiCase {
    const char* name;
    UiQuad quad;
    std::vector<std::pair<glm::ivec2, bool>> pixels; // position, covered
};

UiQuad quad(Rect r) {
    UiQuad q;
    q.rect = r;
    q.color = kRed;
    return q;
}

// Builds the table of cases. push_back copies the quad, so a variable can be changed afterwards
// and pushed again as the next case.
std::vector<UiCase> uiCases() {
    std::vector<UiCase> cases;
    cases.push_back(
        {"Rectangle", quad({10, 10, 20, 20}), {{{15, 15}, true}, {{5, 5}, false}, {{35, 35}, false}}});
    UiQuad e = quad({0, 0, 40, 40});
    e.shape = ImageShape::Ellipse;
    // The radius is 20 around (20, 20). Pixel (3, 3) is about 23 from the centre, inside the
    // rectangle but outside the ellipse; (20, 2) is within 18.
    cases.push_back({"Ellipse", e, {{{20, 20}, true}, {{3, 3}, false}, {{37, 37}, false}, {{20, 2}, true}}});
    UiQuad r = quad({0, 0, 40, 40});
    r.shape = ImageShape::Rounded;
    // Pixel (1, 1) is about 19 from the corner circle's centre at (15, 15), beyond the radius of
    // 15, so it is cut away. Pixels (20, 1) and (1, 20) touch the straight parts of the edges and
    // stay.
    r.cornerRadius = 15;
    cases.push_back({"Rounded", r, {{{1, 1}, false}, {{20, 1}, true}, {{1, 20}, true}, {{38, 38}, false}}});
    UiQuad h = quad({0, 0, 40, 10});
    h.fill = FillMethod::Horizontal;
    // Half of 40 is 20 pixels: columns 0 to 19 from the left, or 20 to 39 once the origin is moved
    // to the right.
    h.fillAmount = 0.5f;
    cases.push_back({"HorizontalFromLeft", h, {{{5, 5}, true}, {{35, 5}, false}}});
    h.fillOrigin = FillOrigin::Right;
    cases.push_back({"HorizontalFromRight", h, {{{5, 5}, false}, {{35, 5}, true}}});
    UiQuad v = quad({0, 0, 10, 40});
    v.fill = FillMethod::Vertical;
    // A quarter of 40 is 10 rows, counted from the bottom: rows 30 to 39.
    v.fillAmount = 0.25f;
    v.fillOrigin = FillOrigin::Bottom;
    cases.push_back({"VerticalFromBottom", v, {{{5, 35}, true}, {{5, 5}, false}}});
    UiQuad rad = quad({0, 0, 40, 40});
    rad.fill = FillMethod::Radial;
    // A quarter turn clockwise from the top covers the upper right quadrant, which holds (30, 10).
    // Turned the other way, it covers the upper left one.
    rad.fillAmount = 0.25f;
    rad.fillOrigin = FillOrigin::Top;
    cases.push_back(
        {"RadialClockwiseFromTop", rad, {{{30, 10}, true}, {{10, 10}, false}, {{30, 30}, false}}});
    rad.fillClockwise = false;
    cases.push_back(
        {"RadialAnticlockwiseFromTop", rad, {{{30, 10}, false}, {{10, 10}, true}, {{10, 30}, false}}});
    // An empty sweep starts and ends on the same angle, as a full one does, so it needs its own
    // check that nothing is drawn.
    rad.fillAmount = 0;
    cases.push_back({"RadialEmpty", rad, {{{30, 10}, false}, {{10, 10}, false}}});
    // The bar turns about its centre (20, 20): from x 10 to 30 and y 18 to 22 it comes to x 18 to
    // 22 and y 10 to 30.
    UiQuad bar = quad({10, 18, 20, 4});
    bar.rotation = 90;
    cases.push_back({"Rotated", bar, {{{20, 12}, true}, {{12, 20}, false}}});
    return cases;
}

TEST_F(RenderTest, ScreenQuadsCoverWhatTheirShapeAndFillSay) {
    for (const UiCase& c : uiCases()) {
        SCOPED_TRACE(c.name);
        // Without the reset, the quads of earlier cases would still be in the list and cover
        // pixels this case expects to be bare.
        list_.reset();
        list_.screen().add(c.quad);
        Image img = draw(40, 40);
        for (auto [p, covered] : c.pixels)
            EXPECT_TRUE(near(img.pixel(p.x, p.y), covered ? c32(1, 0, 0) : c32(0, 0, 0), 8))
                << "pixel " << p.x << ", " << p.y;
    }
}

TEST_F(RenderTest, ImagesAreTexturedRowsFromTheTop) {
    Image tex(2, 2);
    tex.setPixel(0, 0, {255, 0, 0, 255});
    tex.setPixel(1, 0, {0, 255, 0, 255});
    tex.setPixel(0, 1, {0, 0, 255, 255});
    tex.setPixel(1, 1, {255, 255, 255, 128});
    UiQuad q;
    // Each of the four texels fills a 20 x 20 block, and the samples sit in the middle of the
    // blocks, away from the seams between texels.
    q.rect = {0, 0, 40, 40};
    q.texture = renderer_->createTexture(tex, false);
    list_.screen().add(q);
    Image img = draw(40, 40);
    EXPECT_TRUE(near(img.pixel(10, 10), c32(1, 0, 0)));
    EXPECT_TRUE(near(img.pixel(30, 10), c32(0, 1, 0)));
    EXPECT_TRUE(near(img.pixel(10, 30), c32(0, 0, 1)));
    EXPECT_TRUE(near(img.pixel(30, 30), c32(0.5f, 0.5f, 0.5f), 3)); // half-transparent white over black
}

TEST_F(RenderTest, TextDrawsInsideItsMeasuredBox) {
    std::string error;
    auto font = Font::loadDefault(&error);
    ASSERT_TRUE(font) << error;
    TextStyle style;
    style.size = 40;
    // text() returns the measured size, and the check below uses that, not the much larger layout
    // box of 200 x 100.
    Vec2 size = list_.screen().text(*font, "Hi!", {8, 8, 200, 100}, style);
    Image img = draw(128, 64);
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            bool bright = img.pixel(x, y).r > 128;
            // The extra pixel on the right and bottom allows for a measured size that ends partway
            // through a pixel.
            bool inBox = x >= 8 && y >= 8 && x < 8 + size.x + 1 && y < 8 + size.y + 1;
            (inBox ? inside : outside) += bright;
        }
    // The lower bound proves that glyphs were drawn at all; without it an empty picture would pass
    // the check on outside.
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    // The "H" has a vertical stem near the left of the box, at mid-height.
    bool stem = false;
    for (int x = 8; x < 20; ++x)
        stem = stem || img.pixel(x, 8 + static_cast<int>(font->ascent(40) * 0.6f)).r > 200;
    EXPECT_TRUE(stem);
}

TEST_F(RenderTest, WorldLayersCanHideBehindMeshes) {
    list_.draw(MeshKind::Box, trs({0, 0, 5}), unlitMaterial(kGreen));
    // 200 x 200 layer units become a 2 m square 10 m ahead, y pointing down.
    Mat4 place = glm::translate(Mat4(1), Vec3(-1, 1, 10)) * glm::scale(Mat4(1), Vec3(0.01f, -0.01f, 1));
    // The scale applies before the shift: layer corner (0, 0) lands on (-1, 1, 10) and (200, 200)
    // on (1, -1, 10). The square is thus centred straight ahead and lies behind the box at z 5.
    list_.addLayer(UiSpace::World, place, true).rect({0, 0, 200, 200}, kRed);
    Image img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), c32(0, 1, 0)));
    // With the depth test off, the same layer at the same distance must be drawn over the box.
    list_.layers[0].depthTest = false;
    img = draw();
    EXPECT_TRUE(near(img.pixel(32, 32), c32(1, 0, 0)));
}

TEST_F(RenderTest, ScreenshotsRoundTripThroughPng) {
    list_.draw(MeshKind::Cone, trs({0, 0, 4}), unlitMaterial({0.9f, 0.6f, 0.1f, 1}));
    // The target is made here and not through draw(), because it must still exist when the
    // screenshot is saved and when its pixels are read again.
    RenderTarget target(48, 32);
    renderer_->render(list_, target);
    // The process id keeps test processes running side by side from writing the same file. The
    // same statement also declares error.
    std::string path = ::testing::TempDir() + "render_shot_" + std::to_string(::getpid()) + ".png", error;
    ASSERT_TRUE(saveScreenshot(target, path, &error)) << error;
    auto loaded = loadImage(path, &error);
    ASSERT_TRUE(loaded) << error;
    Image direct = target.readPixels();
    EXPECT_EQ(loaded->width, 48);
    EXPECT_EQ(loaded->height, 32);
    // PNG is lossless, so the loaded pixels must equal the target's exactly, with no tolerance.
    EXPECT_EQ(loaded->pixels, direct.pixels);
    std::remove(path.c_str());

    // The folder does not exist, so saving must return false, and the message has to name the path
    // that failed.
    EXPECT_FALSE(saveScreenshot(target, "/nonexistent/folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent/folder/shot.png"), std::string::npos);
}

} // namespace
} // namespace eng
