/*
 * Puts mesh, camera and light components into the render service's lists and gives the registry
 * their types. Enabling a component adds a plain pointer to it and disabling takes that pointer
 * out, so a component must leave its list before it is destroyed. While listed, its fields and
 * transform are read afresh for each draw list, so a change needs no further call.
 */
#include "engine/render/scene/render_components.h"

#include "engine/camera/camera_brain.h"
#include "engine/render/scene/render_service.h"
#include "engine/render/scene/see_through.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace eng {

void MeshRenderer::onEnable() {
    engine().service<RenderService>().add(*this);
}
// findService can give null, and then there is no list left to leave.
void MeshRenderer::onDisable() {
    if (auto* s = engine().findService<RenderService>()) s->remove(*this);
}

void Camera::onEnable() {
    engine().service<RenderService>().add(*this);
}
void Camera::onDisable() {
    if (auto* s = engine().findService<RenderService>()) s->remove(*this);
}

void Light::onEnable() {
    engine().service<RenderService>().add(*this);
}
void Light::onDisable() {
    if (auto* s = engine().findService<RenderService>()) s->remove(*this);
}

// Copies the pose and lens into a plain struct, so a view already handed out does not follow later
// moves of the object.
CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    // This value stands unless the brain check below replaces it: with 60 here and a live virtual
    // camera at 40, the view gets 40. The planes and the orthographic settings come from this
    // component either way.
    v.fieldOfView = fieldOfView;
    // A brain with a live virtual camera decides how wide the view is.
    if (const CameraBrain* brain = object().getComponent<CameraBrain>();
        brain && brain->isActiveAndEnabled() && brain->liveCamera())
        v.fieldOfView = brain->fieldOfView();
    v.nearPlane = nearPlane;
    v.farPlane = farPlane;
    v.orthographic = orthographic;
    v.orthographicSize = orthographicSize;
    return v;
}

// Only the object's rotation matters here, through its forward; where it stands is not passed on.
// The ambient colours travel separately through ambient().
DirectionalLight Light::directional() const {
    DirectionalLight d;
    d.direction = transform().forward();
    d.color = color;
    d.intensity = intensity;
    d.shadows = shadows;
    d.shadowStrength = shadowStrength;
    d.shadowDistance = shadowDistance;
    return d;
}

void registerRenderTypes() {
    // Later calls return at once, so several callers may ask for the types without registering
    // them twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = registry();
    // The names come from toString, so scene files and the enum share one spelling. The loop
    // relies on the kinds being numbered from 0 up to kMeshKindCount without gaps.
    std::vector<std::pair<std::string, MeshKind>> kinds;
    for (int k = 0; k < kMeshKindCount; ++k)
        kinds.emplace_back(toString(static_cast<MeshKind>(k)), static_cast<MeshKind>(k));
    r.addEnum<MeshKind>("MeshKind", kinds);
    // The list slot is left out on purpose of the fields: it is a place in a running service's
    // list and means nothing in a file.
    r.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("meshName", &MeshRenderer::meshName)
        .field("color", &MeshRenderer::color)
        .field("emissive", &MeshRenderer::emissive)
        .field("unlit", &MeshRenderer::unlit)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
    r.add<SeeThrough>("SeeThrough")
        .field("targets", &SeeThrough::targets)
        .field("occluderLayers", &SeeThrough::occluderLayers)
        .field("fadedAlpha", &SeeThrough::fadedAlpha)
        .field("fadeSeconds", &SeeThrough::fadeSeconds)
        .field("targetHeight", &SeeThrough::targetHeight);
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearPlane", &Camera::nearPlane)
        .field("farPlane", &Camera::farPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth);
    r.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("shadowDistance", &Light::shadowDistance)
        .field("ambientSky", &Light::ambientSky)
        .field("ambientGround", &Light::ambientGround);
}

} // namespace eng
