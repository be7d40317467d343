#pragma once
// Turns the scene into a draw list each frame: every enabled mesh renderer on an active object,
// the main camera, the sun, the live particles and the UI, then whatever else was added.
// With a renderer attached it draws the list at the render stage; without one (headless runs)
// it does nothing unless asked for the list.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;
class Renderer;
class RenderTarget;
class MeshRenderer;
class Camera;
class Light;
class SeeThrough;
struct ParticleInstance;
struct UiDrawList;

class RenderService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kRender;
    explicit RenderService(Engine& engine);
    ~RenderService() override;
    void onStage(Stage stage) override;

    // The renderer that draws each frame; null detaches it. The renderer must outlive its
    // attachment. Named meshes are uploaded to it on attach and when registered later.
    void setRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }
    // Draw into this offscreen target instead of the window (null: the window again).
    void setTarget(const RenderTarget* target) { target_ = target; }
    // The window's drawable size in pixels.
    void setScreenSize(glm::ivec2 size) { screenSize_ = size; }
    glm::ivec2 screenSize() const;
    // Off: the render stage leaves drawing to explicit draw() calls (screenshots of headless runs).
    void setDrawEachFrame(bool each) { drawEachFrame_ = each; }
    // Builds the list from the scene as it stands and draws it, if a renderer is attached.
    void draw();

    // A mesh for MeshRenderer::meshName. Registering a name again replaces its mesh.
    void registerMesh(const std::string& name, MeshData mesh);
    bool hasMesh(const std::string& name) const { return meshes_.count(name) > 0; }
    // A picture for UI images and sprites that name it. Registering a name again replaces it.
    void registerSprite(const std::string& name, Image image);
    bool hasSprite(const std::string& name) const { return sprites_.count(name) > 0; }

    // Adds drawing after the scene's own, each frame, in the order added; returns an id for
    // removeContributor.
    using Contributor = std::function<void(DrawList& list, Vec2 screenSize)>;
    int addContributor(Contributor contributor);
    void removeContributor(int id);

    // The scene as it stands, into `out` (emptied first).
    void buildDrawList(DrawList& out);
    // The list of the last frame drawn.
    const DrawList& lastDrawList() const { return list_; }

    Camera* mainCamera() const;
    Light* sun() const;
    // What the main camera sees now (a brain's pose when there is no camera component).
    CameraView currentView() const;

    // Every enabled mesh renderer (on active objects), in no particular order.
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    // The box around the mesh a renderer draws, in its object's own space; a unit box for a
    // name that is not registered.
    void localBounds(const MeshRenderer& r, Vec3& min, Vec3& max) const;

    // Called by the components as they are enabled and disabled.
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(Camera& c);
    void remove(Camera& c);
    void add(Light& l);
    void remove(Light& l);
    void add(SeeThrough& s);
    void remove(SeeThrough& s);

private:
    struct NamedMesh {
        MeshData data;
        MeshHandle gpu;
        Vec3 min{-0.5f}, max{0.5f};
    };
    struct NamedSprite {
        Image image;
        TextureHandle gpu;
    };
    template <class T> static void addTo(std::vector<T*>& list, T& item);
    template <class T> static void removeFrom(std::vector<T*>& list, T& item);
    MeshHandle resolve(const MeshRenderer& r) const;
    void addParticles(DrawList& out);
    void addUi(DrawList& out);
    TextureHandle sprite(const std::string& name);

    Engine& engine_;
    Renderer* renderer_ = nullptr;
    const RenderTarget* target_ = nullptr;
    glm::ivec2 screenSize_{540, 960};
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<SeeThrough*> seeThroughs_;
    std::unordered_map<std::string, NamedMesh> meshes_;
    std::unordered_map<std::string, NamedSprite> sprites_;
    std::unordered_set<std::string> missingSprites_;
    std::vector<std::pair<int, Contributor>> contributors_;
    int nextContributor_ = 1;
    TextureHandle particleTexture_;
    bool drawEachFrame_ = true;
    DrawList list_;
    std::vector<ParticleInstance> particles_;
    std::unique_ptr<UiDrawList> ui_;
};

} // namespace eng
