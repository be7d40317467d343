#pragma once
// The components that put a scene on screen: a mesh with its colour on an object, the camera
// that looks at the scene, and the sun that lights it. The render service collects them.

#include <string>

#include "engine/core/color.h"
#include "engine/core/layer.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace eng {

namespace detail {
// A place in the render service's lists; copies of a component start unlisted.
struct RenderSlot {
    int index = -1;
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) {}
    RenderSlot& operator=(const RenderSlot&) { return *this; }
};
} // namespace detail

// Draws one of the built-in shapes, or a mesh registered with the render service by name,
// with the object's world transform.
class MeshRenderer final : public Cloneable<MeshRenderer, Component> {
public:
    MeshKind mesh = MeshKind::Box;
    std::string meshName; // when set, a mesh registered with the render service instead of `mesh`
    Color color{1, 1, 1, 1};
    Color emissive{0, 0, 0, 1};
    bool unlit = false;
    bool castShadows = true;
    bool receiveShadows = true;

    Material material() const { return Material{color, emissive, unlit, receiveShadows}; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderService;
    detail::RenderSlot slot_;
};

// The camera the scene is seen through. With several, the enabled one with the highest depth
// draws. A camera brain on the same object moves it and sets its field of view.
class Camera final : public Cloneable<Camera, Component> {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 500;
    bool orthographic = false;
    float orthographicSize = 5;
    Color background{0.53f, 0.78f, 0.92f, 1};
    LayerMask cullingMask = LayerMask::all();
    int depth = 0;

    // The view from where the object stands now.
    CameraView view() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderService;
    detail::RenderSlot slot_;
};

// The sun: a directional light shining along the object's forward, with soft shadows, and the
// sky's ambient light. The first enabled one lights the scene.
class Light final : public Cloneable<Light, Component> {
public:
    Color color{1, 1, 1, 1};
    float intensity = 0.5f;
    bool shadows = true;
    float shadowStrength = 0.65f;
    float shadowDistance = 60;
    Color ambientSky{0.62f, 0.64f, 0.68f, 1};
    Color ambientGround{0.48f, 0.46f, 0.45f, 1};

    DirectionalLight directional() const;
    AmbientLight ambient() const { return {ambientSky, ambientGround}; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderService;
    detail::RenderSlot slot_;
};

// Registers the render components and the mesh kinds for scene files.
void registerRenderTypes();

} // namespace eng
