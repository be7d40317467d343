/*
 * Builds small scenes out of components, lets the render service turn them into a draw list, and
 * checks the list itself, so no GL context or picture is needed. Tests place objects, run frames
 * where a component has to update, and then call buildDrawList, directly or through drawnAt(). The
 * same list is used for build after build, and each build must replace what the one before put
 * there. The last test also relies on building as the moment when see-through fading reaches the
 * colours.
 */
#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_types.h"
#include "engine/camera/virtual_camera.h"
#include "engine/fx/fx_types.h"
#include "engine/fx/particle_effect.h"
#include "engine/render/scene/render_components.h"
#include "engine/render/scene/render_service.h"
#include "engine/render/scene/see_through.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/registry_walk.h"

namespace eng {
namespace {

// The fixture's base class owns the engine and is constructed first, so the service reference can
// be bound in the member initialiser.
struct RenderSceneTest : ::test::EngineTest {
    DrawList list;
    RenderService& service = engine.service<RenderService>();

    // Returns the component; the object behind it is reached through object() or transform(),
    // which is how tests deactivate, move or layer it.
    MeshRenderer& mesh(const char* name, MeshKind kind, Vec3 at, Color c = {1, 0, 0, 1}) {
        Object& o = engine.scene().createObject(name);
        o.transform().setPosition(at);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = kind;
        r.color = c;
        return r;
    }
    // Rebuilds the list as a side effect, and some tests call it for that alone. glm matrices are
    // stored by column, so world[3] holds the translation, the place where the mesh is drawn.
    std::vector<Vec3> drawnAt() {
        service.buildDrawList(list);
        std::vector<Vec3> out;
        for (const MeshDraw& d : list.meshes)
            out.push_back(Vec3(d.world[3]));
        return out;
    }
};

// Covers three ways to be left out: the object is inactive, the renderer is disabled, or a parent
// is inactive while the child itself is not.
TEST_F(RenderSceneTest, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    MeshRenderer& shown = mesh("Shown", MeshKind::Sphere, {1, 2, 3}, {0.2f, 0.4f, 0.6f, 1});
    shown.castShadows = false;
    MeshRenderer& hidden = mesh("Hidden", MeshKind::Box, {5, 0, 0});
    hidden.object().setActive(false);
    MeshRenderer& off = mesh("Off", MeshKind::Box, {6, 0, 0});
    off.setEnabled(false);
    Object& parent = engine.scene().createObject("Parent");
    MeshRenderer& child = mesh("Child", MeshKind::Cone, {7, 0, 0});
    child.transform().setParent(&parent.transform());
    parent.setActive(false);

    service.buildDrawList(list);
    ASSERT_EQ(list.meshes.size(), 1u);
    const MeshDraw& d = list.meshes[0];
    EXPECT_EQ(d.mesh, meshHandle(MeshKind::Sphere));
    EXPECT_TRUE(approxEqual(Vec3(d.world[3]), Vec3(1, 2, 3)));
    EXPECT_TRUE(approxEqual(d.material.baseColor, Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FALSE(d.castShadows);

    hidden.object().setActive(true);
    off.setEnabled(true);
    parent.setActive(true);
    // Four renderers remain once everything is switched on: Shown, Hidden, Off and Child. Parent
    // has none of its own.
    EXPECT_EQ(drawnAt().size(), 4u);

    engine.scene().destroy(shown.object());
    frame();
    auto at = drawnAt();
    EXPECT_EQ(at.size(), 3u);
    // The count alone could hide the wrong mesh being dropped, so the destroyed object's position
    // must be gone as well.
    for (Vec3 p : at)
        EXPECT_FALSE(approxEqual(p, Vec3(1, 2, 3)));
}

TEST_F(RenderSceneTest, ClonesAreDrawnAndFollowTheirTransforms) {
    Object& tmpl = engine.scene().createTemplate("Crate");
    tmpl.addComponent<MeshRenderer>().color = {0, 1, 0, 1};
    EXPECT_TRUE(drawnAt().empty()) << "templates are not in the live scene";
    Object& a = engine.scene().instantiate(tmpl, {1, 0, 0}, kIdentity);
    engine.scene().instantiate(tmpl, {2, 0, 0}, kIdentity);
    EXPECT_EQ(drawnAt().size(), 2u);
    // No frame runs between the move and the next build, so the list has to read the transform as
    // it is at build time.
    a.transform().setPosition({9, 9, 9});
    auto at = drawnAt();
    EXPECT_TRUE(std::any_of(at.begin(), at.end(), [](Vec3 p) { return approxEqual(p, Vec3(9, 9, 9)); }));
}

TEST_F(RenderSceneTest, TheDeepestCameraAndTheFirstSunSetTheView) {
    Object& low = engine.scene().createObject("Low");
    // Low is created first and would win if the first camera were simply taken; its depth of -1
    // has to lose to Main's default.
    low.addComponent<Camera>().depth = -1;
    Object& main = engine.scene().createObject("Main");
    main.transform().setPosition({9, 23, -18});
    // The direction is the negated position, so the camera looks at the origin.
    main.transform().setRotation(lookRotation(Vec3(-9, -23, 18)));
    auto& cam = main.addComponent<Camera>();
    cam.fieldOfView = 45;
    cam.background = {0.1f, 0.2f, 0.3f, 1};
    Object& sun = engine.scene().createObject("Sun");
    sun.transform().setRotation(fromEuler({90, 0, 0})); // straight down
    auto& light = sun.addComponent<Light>();
    light.intensity = 0.7f;
    light.shadows = false;

    service.buildDrawList(list);
    EXPECT_TRUE(approxEqual(list.camera.position, Vec3(9, 23, -18)));
    EXPECT_TRUE(approxEqual(list.camera.forward(), glm::normalize(Vec3(-9, -23, 18))));
    EXPECT_FLOAT_EQ(list.camera.fieldOfView, 45);
    EXPECT_TRUE(approxEqual(list.clearColor, cam.background));
    EXPECT_TRUE(approxEqual(list.light.direction, kDown));
    EXPECT_FLOAT_EQ(list.light.intensity, 0.7f);
    EXPECT_FALSE(list.light.shadows);
    EXPECT_EQ(service.mainCamera(), &cam);
}

TEST_F(RenderSceneTest, ALiveVirtualCameraSetsTheFieldOfView) {
    Object& main = engine.scene().createObject("Main");
    auto& cam = main.addComponent<Camera>();
    cam.fieldOfView = 60;
    // A cut lets the virtual camera take over within the single frame below. A timed blend could
    // still be between 60 and 35 degrees by then.
    main.addComponent<CameraBrain>().defaultBlend.style = BlendStyle::Cut;
    Object& vcamObject = engine.scene().createObject("Follow");
    vcamObject.transform().setPosition({0, 10, -10});
    auto& vcam = vcamObject.addComponent<VirtualCamera>();
    vcam.fieldOfView = 35;
    vcam.setPriority(1);
    frame();
    service.buildDrawList(list);
    EXPECT_FLOAT_EQ(list.camera.fieldOfView, 35);
    EXPECT_TRUE(approxEqual(list.camera.position, Vec3(0, 10, -10)));
}

TEST_F(RenderSceneTest, TheCameraSkipsLayersOutsideItsMask) {
    MeshRenderer& ground = mesh("Ground", MeshKind::Plane, {0, 0, 0});
    ground.object().setLayer(3);
    mesh("Truck", MeshKind::Box, {0, 1, 0});
    // The mask lets only layer 0 through. The truck is drawn because it keeps its default layer,
    // while the ground on layer 3 is dropped.
    engine.scene().createObject("Camera").addComponent<Camera>().cullingMask = LayerMask::of(0);
    auto at = drawnAt();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_TRUE(approxEqual(at[0], Vec3(0, 1, 0)));
}

TEST_F(RenderSceneTest, ParticlesBecomeBillboardsAndContributorsAddOnTop) {
    registerFxTypes();
    Object& o = engine.scene().createObject("Pop");
    auto& fx = o.addComponent<ParticleEffect>();
    // With no steady emission, the burst of 6 at time 0 is the only source of particles, so the
    // count is exact.
    fx.rateOverTime = 0;
    fx.bursts = {{0, 6}};
    fx.startColor = {1, 1, 0, 1};
    // Keeps the object, and with it the fx reference, from being removed when the effect ends.
    fx.destroyWhenFinished = false;
    frame();
    service.buildDrawList(list);
    ASSERT_EQ(list.billboards.size(), fx.particles().size());
    EXPECT_EQ(list.billboards.size(), 6u);

    // The contributor runs on every build until its id is removed. It is given the screen size, so
    // the bar's width shows which size the service passed: 540.
    int id = service.addContributor([](DrawList& l, Vec2 screen) {
        l.screen().rect({0, 0, screen.x, 10}, {});
    });
    service.buildDrawList(list);
    ASSERT_EQ(list.layers.size(), 1u);
    EXPECT_FLOAT_EQ(list.layers[0].quads[0].rect.width, 540);
    service.removeContributor(id);
    service.buildDrawList(list);
    EXPECT_TRUE(list.layers.empty());
}

TEST_F(RenderSceneTest, NamedMeshesNeedARendererToDraw) {
    MeshData twoBoxes;
    twoBoxes.append(makeBox());
    twoBoxes.append(makeBox(), trs({0, 1, 0}));
    service.registerMesh("stack", twoBoxes);
    EXPECT_TRUE(service.hasMesh("stack"));
    mesh("Stack", MeshKind::Box, {0, 0, 0}).meshName = "stack";
    // This renderer's kind is Box, but a name that is set takes precedence: an unknown one gives
    // an entry with an empty handle, not a box in its place.
    mesh("Missing", MeshKind::Box, {1, 0, 0}).meshName = "nothing by this name";
    service.buildDrawList(list);
    ASSERT_EQ(list.meshes.size(), 2u);
    // Without a renderer nothing has a GPU copy: both are left out when drawing.
    EXPECT_FALSE(list.meshes[0].mesh);
    EXPECT_FALSE(list.meshes[1].mesh);
}

TEST(RenderTypes, RegisteredForSceneFiles) {
    registerRenderTypes();
    for (const char* type : {"MeshRenderer", "Camera", "Light"})
        EXPECT_TRUE(test::unregisteredParts(type).empty()) << type;
    const TypeInfo* mr = registry().find("MeshRenderer");
    ASSERT_TRUE(mr);
    const EnumInfo* kinds = registry().findEnum(typeid(MeshKind));
    ASSERT_TRUE(kinds);
    // The name stored in scene files must map to the same number as the enum in code.
    EXPECT_EQ(kinds->valueOf("Capsule"), static_cast<int>(MeshKind::Capsule));
}

// The camera at the origin looks down +z at a target 20 m away. A house in between (on the
// occluder layer, a roof under its walls' object) fades whole; a wall of the wrong layer in
// between and a house off to the side stay solid; once the house is out of the way it gets its
// own alpha back exactly.
TEST_F(RenderSceneTest, SeeThroughFadesWhatHidesATargetAndOnlyThat) {
    // The line of sight runs from (0, 0, 0) to (0, 0, 20). The walls span x -2 to 2 and z 8 to 12
    // and so cut it; the ground box at z 15 cuts it too but is on the wrong layer.
    constexpr int kBuilding = 9, kGround = 1;
    Object& cam = engine.scene().createObject("Cam");
    cam.addComponent<Camera>();
    Object& target = engine.scene().createObject("Truck");
    target.transform().setPosition({0, -1, 20}); // the point kept in view is 1 m higher, on the line
    MeshRenderer& walls = mesh("Walls", MeshKind::Box, {0, 0, 10}, {1, 1, 1, 0.8f});
    walls.object().setLayer(kBuilding);
    walls.object().transform().setLocalScale({4, 4, 4});
    MeshRenderer& roof = mesh("Roof", MeshKind::Cone, {0, 5, 10});
    // The roof stays on its default layer and lies off the line, so it can fade only because it is
    // a child of the walls.
    roof.object().transform().setParent(&walls.object().transform());
    MeshRenderer& aside = mesh("Aside", MeshKind::Box, {10, 0, 10});
    aside.object().setLayer(kBuilding);
    MeshRenderer& ground = mesh("Ground", MeshKind::Box, {0, 0, 15});
    ground.object().setLayer(kGround);

    SeeThrough& see = engine.scene().createObject("SeeThrough").addComponent<SeeThrough>();
    see.targets = {Ref<Object>(target)};
    see.occluderLayers = LayerMask::of(kBuilding);
    // The faded alpha multiplies the renderer's own: walls of 0.8 go down to 0.8 * 0.25 = 0.2, the
    // roof of 1 to 0.25.
    see.fadedAlpha = 0.25f;
    see.fadeSeconds = 0.2f;
    for (int i = 0; i < 30; ++i)
        frame();
    // Thirty frames exceed the fade time, yet the colour is untouched, because no draw list was
    // built.
    EXPECT_EQ(walls.color.a, 0.8f) << "nothing drawn, nothing faded";
    drawnAt();
    EXPECT_NEAR(walls.color.a, 0.8f * 0.25f, 1e-5f) << "the first picture shows it settled";
    EXPECT_NEAR(roof.color.a, 0.25f, 1e-5f) << "the roof goes with its walls";
    EXPECT_EQ(aside.color.a, 1.0f);
    EXPECT_EQ(ground.color.a, 1.0f) << "not on an occluder layer";

    // Halfway back after half the fade time; all the way, exactly, after it.
    target.transform().setPosition({0, -1, 5});
    // The kept point is now at z 5, in front of the walls that begin at z 8. Six frames of 1/60 s
    // are 0.1 s, half the fade time, so the alpha must lie strictly between the two ends.
    for (int i = 0; i < 6; ++i) {
        frame();
        drawnAt();
    }
    EXPECT_GT(walls.color.a, 0.8f * 0.25f);
    EXPECT_LT(walls.color.a, 0.8f);
    // Twenty more frames are about 0.33 s, well past the rest of the fade.
    for (int i = 0; i < 20; ++i)
        frame();
    drawnAt();
    // Compared exactly and not with EXPECT_NEAR: the alpha must be the original value, with no
    // rounding left over from the fade.
    EXPECT_EQ(walls.color.a, 0.8f);
    EXPECT_EQ(roof.color.a, 1.0f);
    EXPECT_EQ(see.fadeOf(walls), 1.0f);

    // Switched off while something is faded: it is solid again at once.
    target.transform().setPosition({0, -1, 20});
    for (int i = 0; i < 30; ++i)
        frame();
    drawnAt();
    // Makes sure the walls are faded at this point; otherwise the check after switching off would
    // prove nothing.
    ASSERT_LT(walls.color.a, 0.8f);
    see.setEnabled(false);
    // No frame or build comes between, so disabling the component has to restore the colours
    // itself.
    EXPECT_EQ(walls.color.a, 0.8f);
}

} // namespace
} // namespace eng
