#pragma once
// Keeps what matters in view: whatever stands between the camera and one of the targets
// (a building in front of the truck) fades to see-through while it is in the way, and back
// once it is not. What may fade is chosen by layer: a mesh fades with everything under the
// nearest of its objects (itself or an ancestor) on one of `occluderLayers`, so a house fades
// whole, roof and all. Only the alpha of the mesh renderers' colours changes, and a faded one
// gets its own alpha back exactly.
//
// The render service brings it up to date each time it builds a picture, by the real time
// since the last one, so it stands still while the game is paused and costs nothing in runs
// that draw nothing; the first picture shows it settled.

#include <unordered_map>
#include <vector>

#include "engine/core/layer.h"
#include "engine/render/scene/render_components.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace eng {

class RenderService;

class SeeThrough final : public Cloneable<SeeThrough, Component> {
public:
    std::vector<Ref<Object>> targets; // kept in view while active in the scene
    LayerMask occluderLayers;
    float fadedAlpha = 0.3f;  // of the mesh's own alpha, while in the way
    float fadeSeconds = 0.2f; // from opaque to faded and back
    float targetHeight = 1;   // the point kept in view is this far above each target

    void onEnable() override;
    void onDisable() override;

    // One look at the scene, `seconds` after the previous one. (Not the frame's update, which
    // stays the component's own.)
    using Component::update;
    void update(RenderService& render, float seconds);
    // update() by the real time since the last look (or since it was enabled).
    void catchUp(RenderService& render);
    // How far a renderer is faded: 1 when it is not, down to fadedAlpha.
    float fadeOf(const MeshRenderer& r) const;

private:
    struct Faded {
        Ref<MeshRenderer> renderer;
        float ownAlpha = 1;
        float amount = 1;
        bool blocking = false; // in the way this frame
    };
    Object* occluderRoot(Object& object) const;
    void restoreAll();
    std::unordered_map<const MeshRenderer*, Faded> faded_;
    std::vector<Object*> inTheWay_;
    double lastLook_ = 0; // real time, as the game sees it
};

} // namespace eng
