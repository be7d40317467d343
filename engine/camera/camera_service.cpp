#include "engine/camera/camera_service.h"

#include <algorithm>

#include "engine/camera/camera_noise.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
template <class T> void eraseRef(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return r.get() == &item || !r; });
}
} // namespace

void CameraService::add(VirtualCamera& camera) {
    remove(camera);
    cameras_.emplace_back(camera);
}
void CameraService::remove(VirtualCamera& camera) {
    eraseRef(cameras_, camera);
}
void CameraService::add(CameraBrain& brain) {
    remove(brain);
    brains_.emplace_back(brain);
}
void CameraService::remove(CameraBrain& brain) {
    eraseRef(brains_, brain);
}

VirtualCamera* CameraService::pickLive() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!best || c->priority() > best->priority() ||
            (c->priority() == best->priority() && c->priorityStamp() > best->priorityStamp()))
            best = c;
    }
    return best;
}

CameraBrain* CameraService::mainBrain() const {
    for (const auto& ref : brains_)
        if (CameraBrain* b = ref.get(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

void CameraService::prepare(float deltaTime, bool fixedStep) {
    Pass pass{fixedStep, fixedStep ? fixedSteps_ : static_cast<std::uint64_t>(engine_.time().frameCount)};
    if (pass == lastPass_) return;
    lastPass_ = pass;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        c->updateFollow(deltaTime);
        if (CameraNoise* n = c->noise(); n && n->enabled()) n->advance(deltaTime);
    }
}

void CameraService::onStage(Stage stage) {
    if (stage != Stage::PhysicsTriggers) return;
    ++fixedSteps_;
    // Copy: a brain update never enables components, but the list must not shift under us.
    std::vector<Ref<CameraBrain>> brains = brains_;
    for (const auto& ref : brains) {
        CameraBrain* b = ref.get();
        if (b && b->isActiveAndEnabled() && b->updateMode == BrainUpdate::FixedUpdate)
            b->step(engine_.time().fixedDeltaTime);
    }
}

} // namespace eng
