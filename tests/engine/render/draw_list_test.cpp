/*
 * Checks what viewSignature reacts to by changing one thing at a time in a freshly built draw list
 * and comparing the result with that of the untouched list. Camera and screen-layer changes must
 * alter it; changes to meshes, billboards and world-space layers must not.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/draw_list.h"

namespace eng {
namespace {

// The view's fingerprint follows the camera and the HUD, and only them.
TEST(ViewSignature, FollowsTheCameraAndTheHudOnly) {
    // Each call builds a new list, so no case sees another's change. The cases rely on the order
    // here: layer 0 is the screen, layer 1 the world.
    auto base = [] {
        DrawList l;
        l.camera.position = {0, 10, -10};
        l.draw(MeshKind::Box, trs({1, 0, 0}), colorMaterial({1, 0, 0, 1}));
        Billboard smoke;
        smoke.position = {0, 1, 0};
        l.billboard(smoke);
        l.screen().rect({10, 10, 100, 40}, {1, 1, 1, 1});
        l.addLayer(UiSpace::World).rect({0, 0, 1, 1}, {1, 1, 1, 1});
        return l;
    };
    const std::uint64_t still = viewSignature(base());
    // Two separately built lists must agree, so the signature can't depend on addresses.
    EXPECT_EQ(viewSignature(base()), still);
    struct Case {
        const char* what;
        std::function<void(DrawList&)> change;
        bool counts;
    } cases[] = {
        {"the camera moves", [](DrawList& l) { l.camera.position.x += 0.01f; }, true},
        {"the camera turns", [](DrawList& l) { l.camera.rotation = Quat(0.9f, 0.1f, 0, 0); }, true},
        {"a HUD quad moves", [](DrawList& l) { l.layers[0].quads[0].rect.y += 1; }, true},
        {"a HUD quad fades", [](DrawList& l) { l.layers[0].quads[0].color.a = 0.5f; }, true},
        {"a mesh moves",
         [](DrawList& l) {
             l.meshes[0].world = trs({2, 0, 0});
         },
         false},
        {"a particle drifts", [](DrawList& l) { l.billboards[0].position.y += 1; }, false},
        {"a label in the world changes", [](DrawList& l) { l.layers[1].quads[0].color.r = 0; }, false},
    };
    for (const Case& c : cases) {
        DrawList l = base();
        c.change(l);
        EXPECT_EQ(viewSignature(l) != still, c.counts) << c.what;
    }
}

} // namespace
} // namespace eng
