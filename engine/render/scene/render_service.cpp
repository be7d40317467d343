/*
 * Gathers the scene into one draw list and hands it to the attached renderer. Components join and
 * leave the lists here, and draw() fits the UI to the screen, builds the list and renders it to
 * the target or the window. The see-through fades run first in a build, because they change the
 * colours that the mesh loop then copies. Named meshes and sprites keep their source data beside
 * their GPU handles, so another renderer can be given them again, and a list can be built with no
 * renderer at all.
 */
#include "engine/render/scene/render_service.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/core/det_math.h"
#include "engine/core/log.h"
#include "engine/fx/fx_service.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/font_service.h"
#include "engine/render/scene/render_components.h"
#include "engine/render/scene/see_through.h"
#include "engine/render/scene/ui_draw.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {

// A round spot that fades to its rim: what every particle looks like.
Image softDot(int size) {
    Image img(size, size, 4);
    const float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from the pixel's centre. The distance is divided by the
            // radius, so it is 0 in the middle and 1 at the rim; the corners go beyond 1 and are
            // clamped to clear.
            float d = dmath::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // With size 64 the radius is 32: alpha stays full out to 0.6 of it, about 19 pixels,
            // is half at 0.8 and reaches zero at the rim.
            a = std::min(1.0f, a * 2.5f); // a solid middle with a soft edge
            img.setPixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255.0f + 0.5f)});
        }
    return img;
}

} // namespace

// The header only declares UiDrawList, so it is held by pointer and made here, where its type is
// complete.
RenderService::RenderService(Engine& engine) : engine_(engine), ui_(std::make_unique<UiDrawList>()) {}

RenderService::~RenderService() {
    // The renderer (and its GL context) may already be gone when the engine shuts down, so the
    // GPU copies are left to it; whoever attached it detaches it first to free them early.
}

// The slot remembers the item's place, which makes removal quick and a second add harmless.
template <class T> void RenderService::addTo(std::vector<T*>& list, T& item) {
    if (item.slot_.index >= 0) return;
    item.slot_.index = static_cast<int>(list.size());
    list.push_back(&item);
}

// Fills the gap with the last item instead of shifting the rest: taking A from [A, B, C] leaves
// [C, B], with C's slot changed from 2 to 0. The cost is that the list's order is not kept. An
// item that is not at the place its slot names is left alone.
template <class T> void RenderService::removeFrom(std::vector<T*>& list, T& item) {
    int i = item.slot_.index;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(i)] != &item) return;
    list[static_cast<std::size_t>(i)] = list.back();
    list[static_cast<std::size_t>(i)]->slot_.index = i;
    list.pop_back();
    // This has to come last: when the item is itself the last one, the slot update above has just
    // written its old index back.
    item.slot_.index = -1;
}

void RenderService::add(MeshRenderer& r) {
    addTo(meshRenderers_, r);
}
void RenderService::remove(MeshRenderer& r) {
    removeFrom(meshRenderers_, r);
}
void RenderService::add(Camera& c) {
    addTo(cameras_, c);
}
void RenderService::remove(Camera& c) {
    removeFrom(cameras_, c);
}
void RenderService::add(Light& l) {
    addTo(lights_, l);
}
void RenderService::remove(Light& l) {
    removeFrom(lights_, l);
}
// See-through components have no slot, so a search keeps duplicates out.
void RenderService::add(SeeThrough& s) {
    if (std::find(seeThroughs_.begin(), seeThroughs_.end(), &s) == seeThroughs_.end())
        seeThroughs_.push_back(&s);
}
void RenderService::remove(SeeThrough& s) {
    std::erase(seeThroughs_, &s);
}

// Moves the GPU copies from one renderer to another. The old renderer is called to free them, so
// it must still be alive here. Passing the current one again changes nothing and uploads nothing.
void RenderService::setRenderer(Renderer* renderer) {
    if (renderer == renderer_) return;
    if (renderer_) {
        for (auto& [name, m] : meshes_) {
            renderer_->destroyMesh(m.gpu);
            // Emptied so that a list built while detached does not carry handles of the old
            // renderer.
            m.gpu = {};
        }
        for (auto& [name, sp] : sprites_) {
            renderer_->destroyTexture(sp.gpu);
            sp.gpu = {};
        }
        renderer_->destroyTexture(particleTexture_);
        particleTexture_ = {};
    }
    renderer_ = renderer;
    if (!renderer_) return;
    for (auto& [name, m] : meshes_)
        m.gpu = renderer_->createMesh(m.data);
    for (auto& [name, sp] : sprites_)
        sp.gpu = renderer_->createTexture(sp.image);
    particleTexture_ = renderer_->createTexture(softDot(64));
}

// The target's size wins over the window's. A window of 0 by 0 counts as 1 by 1, so no caller gets
// a zero size.
glm::ivec2 RenderService::screenSize() const {
    if (target_) return {target_->width(), target_->height()};
    return glm::max(screenSize_, glm::ivec2(1));
}

void RenderService::registerMesh(const std::string& name, MeshData mesh) {
    NamedMesh& m = meshes_[name];
    if (renderer_) {
        renderer_->destroyMesh(m.gpu);
        // The upload comes before the move below, which takes the data out of `mesh`.
        m.gpu = renderer_->createMesh(mesh);
    }
    m.data = std::move(mesh);
    // A mesh without vertices has no bounds to take, so the box already there stays; for a new
    // name that is the unit box.
    if (!m.data.vertices.empty()) {
        m.min = m.data.boundsMin();
        m.max = m.data.boundsMax();
    }
}

void RenderService::localBounds(const MeshRenderer& r, Vec3& min, Vec3& max) const {
    if (!r.meshName.empty()) {
        auto it = meshes_.find(r.meshName);
        min = it == meshes_.end() ? Vec3(-0.5f) : it->second.min;
        max = it == meshes_.end() ? Vec3(0.5f) : it->second.max;
        return;
    }
    struct Box {
        Vec3 min, max;
    };
    // Each built-in shape is made once, on the first call that needs it, and only its box is kept.
    static const auto builtins = [] {
        std::array<Box, kMeshKindCount> b{};
        for (int k = 0; k < kMeshKindCount; ++k) {
            MeshData d = makeMesh(static_cast<MeshKind>(k));
            b[static_cast<std::size_t>(k)] = {d.boundsMin(), d.boundsMax()};
        }
        return b;
    }();
    // The clamp keeps the index inside the table even when the field holds a number outside the
    // enum.
    const Box& b =
        builtins[static_cast<std::size_t>(std::clamp(static_cast<int>(r.mesh), 0, kMeshKindCount - 1))];
    min = b.min;
    max = b.max;
}

void RenderService::registerSprite(const std::string& name, Image image) {
    NamedSprite& sp = sprites_[name];
    if (renderer_) {
        renderer_->destroyTexture(sp.gpu);
        sp.gpu = renderer_->createTexture(image);
    }
    sp.image = std::move(image);
}

// Gives an empty handle for an unknown name, and also for a known one while no renderer is
// attached.
TextureHandle RenderService::sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second.gpu;
    // Shown as its plain shape; said once, not every frame.
    if (missingSprites_.insert(name).second)
        log::warning("no sprite named \"" + name + "\"; drawn in plain colour");
    return {};
}

// Ids start at 1 and count up, so removing one contributor does not change the id of another.
int RenderService::addContributor(Contributor contributor) {
    contributors_.emplace_back(nextContributor_, std::move(contributor));
    return nextContributor_++;
}

void RenderService::removeContributor(int id) {
    std::erase_if(contributors_, [&](const auto& c) { return c.first == id; });
}

// The strict comparison lets the one earlier in the list win when depths are equal. Null when no
// camera is enabled.
Camera* RenderService::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

Light* RenderService::sun() const {
    return lights_.empty() ? nullptr : lights_.front();
}

// An unknown name gives an empty handle; it does not fall back to the built-in shape in `mesh`.
MeshHandle RenderService::resolve(const MeshRenderer& r) const {
    if (r.meshName.empty()) return meshHandle(r.mesh);
    auto it = meshes_.find(r.meshName);
    return it == meshes_.end() ? MeshHandle{} : it->second.gpu;
}

void RenderService::addParticles(DrawList& out) {
    auto* fx = engine_.findService<FxService>();
    if (!fx) return;
    // The buffer is a member, so its storage can be used again from one frame to the next.
    particles_.clear();
    for (ParticleEffect* e : fx->effects())
        e->appendInstances(particles_);
    for (const ParticleInstance& p : particles_) {
        Billboard b;
        b.position = p.position;
        b.size = {p.size, p.size};
        b.color = p.color;
        b.texture = particleTexture_;
        out.billboard(b);
    }
}

// Tries the camera component, then a brain alone, then a default view. The brain lookup is written
// with eng:: because the member function of the same name would hide the free one.
CameraView RenderService::currentView() const {
    if (Camera* cam = mainCamera()) return cam->view();
    CameraView v;
    if (CameraBrain* brain = eng::mainCamera(engine_)) {
        // A brain without a camera component still says where the eye is.
        v.position = brain->transform().position();
        v.rotation = brain->transform().rotation();
        if (brain->liveCamera()) v.fieldOfView = brain->fieldOfView();
    }
    return v;
}

// Must run after out.camera is set, since the UI takes its camera rotation from there.
void RenderService::addUi(DrawList& out) {
    auto* ui = engine_.findService<UiSystem>();
    if (!ui) return;
    auto& fonts = engine_.service<FontService>();
    if (&ui->textMeasurer() != &fonts.measurer()) ui->setTextMeasurer(&fonts.measurer());
    // The view and the UI size are looked up at each call, not captured, so a projection uses the
    // pose of that moment. The function holds `this`, so it must not be called once the service is
    // gone.
    ui->setProjector([this](Vec3 world) {
        auto* u = engine_.findService<UiSystem>();
        return worldToScreen(currentView(), u ? u->screenSize() : Vec2(screenSize()), world);
    });
    ui->setCameraRotation(out.camera.rotation);
    ui->buildDrawList(*ui_);
    appendUi(*ui_, out, fonts.font(), [this](const std::string& name) { return sprite(name); });
}

void RenderService::buildDrawList(DrawList& out) {
    // What hides a target fades as the picture is made: runs that draw nothing pay nothing.
    for (std::size_t i = 0; i < seeThroughs_.size(); ++i)
        seeThroughs_[i]->catchUp(*this);
    out.reset();
    // Without a camera component every layer is drawn.
    LayerMask mask = LayerMask::all();
    out.camera = currentView();
    if (Camera* cam = mainCamera()) {
        out.clearColor = cam->background;
        mask = cam->cullingMask;
    }
    if (Light* l = sun()) {
        out.light = l->directional();
        out.ambient = l->ambient();
    }
    out.meshes.reserve(meshRenderers_.size());
    for (MeshRenderer* r : meshRenderers_) {
        if (!mask.contains(r->object().layer())) continue;
        // The material is built from the component's fields at this point, so a colour changed
        // later shows in the next list.
        out.draw(resolve(*r), r->transform().localToWorld(), r->material(), r->castShadows);
    }
    addParticles(out);
    addUi(out);
    const glm::ivec2 size = screenSize();
    // Contributors come last and receive the list with the meshes, particles and UI already in it.
    for (auto& [id, contribute] : contributors_)
        contribute(out, Vec2(size));
}

void RenderService::onStage(Stage stage) {
    if (stage == Stage::Render && drawEachFrame_) draw();
}

void RenderService::draw() {
    if (!renderer_) return;
    // The size is set before the build because the UI's list is made during it. The safe area is
    // passed back unchanged.
    if (auto* ui = engine_.findService<UiSystem>(); ui && ui->screenSize() != Vec2(screenSize()))
        ui->setScreen(Vec2(screenSize()), ui->safeArea());
    // The list is a member so that lastDrawList() can show it afterwards; without a renderer the
    // earlier return leaves the previous one in place.
    buildDrawList(list_);
    if (target_)
        renderer_->render(list_, *target_);
    else
        renderer_->renderToScreen(list_, screenSize().x, screenSize().y);
}

} // namespace eng
