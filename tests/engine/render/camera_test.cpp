/*
 * Checks the camera's projection between world and screen using plain maths, with no window or GL
 * context. Points go through worldToScreen, which gives pixels counted from the top left plus a
 * depth, or an empty result for a point behind the camera. Screen rays are tested as the way back
 * from a projected pixel to the world.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"

namespace eng {
namespace {

const Vec2 kScreen{540, 960};

TEST(CameraView, LooksAlongPlusZWithXRightAndYUp) {
    CameraView cam; // at the origin, identity rotation
    auto centre = worldToScreen(cam, kScreen, {0, 0, 10});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 270, 1e-3);
    EXPECT_NEAR(centre->y, 480, 1e-3);
    EXPECT_NEAR(centre->z, 10, 1e-4);
    EXPECT_GT(worldToScreen(cam, kScreen, {1, 0, 10})->x, 270); // right
    EXPECT_LT(worldToScreen(cam, kScreen, {0, 1, 10})->y, 480); // up is towards the top
    EXPECT_FALSE(worldToScreen(cam, kScreen, {0, 0, -10}));     // behind
}

TEST(CameraView, LookRotationAimsAtTheTarget) {
    CameraView cam;
    cam.position = {9, 23, -18};
    Vec3 target{0, 0, 0};
    cam.rotation = lookRotation(target - cam.position);
    auto p = worldToScreen(cam, kScreen, target);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 270, 1e-2);
    EXPECT_NEAR(p->y, 480, 1e-2);
    // World up stays up on screen when looking down at a slant.
    EXPECT_LT(worldToScreen(cam, kScreen, {0, 3, 0})->y, p->y);
}

TEST(CameraView, ScreenRayRoundTrips) {
    CameraView cam;
    cam.position = {2, 10, -5};
    cam.rotation = fromEuler({50, 20, 0});
    Vec3 world{4, 0, 7};
    auto s = worldToScreen(cam, kScreen, world);
    ASSERT_TRUE(s);
    // Vec2 drops the depth, so the ray is compared by direction with the line from its own origin
    // to the point.
    Ray ray = screenPointToRay(cam, kScreen, Vec2(*s));
    Vec3 toWorld = glm::normalize(world - ray.origin);
    EXPECT_GT(glm::dot(toWorld, ray.direction), 0.99999f);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
}

TEST(CameraView, OrthographicKeepsSizeWithDistance) {
    CameraView cam;
    cam.orthographic = true;
    cam.orthographicSize = 5;
    auto near = worldToScreen(cam, kScreen, {0, 5, 2});
    auto far = worldToScreen(cam, kScreen, {0, 5, 200});
    ASSERT_TRUE(near && far);
    // orthographicSize is half the visible height: at 5, a point 5 units up sits on the top edge,
    // y 0, however far away it is.
    EXPECT_NEAR(near->y, 0, 1e-2);
    EXPECT_NEAR(far->y, 0, 1e-2);
}

} // namespace
} // namespace eng
