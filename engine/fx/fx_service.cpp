#include "engine/fx/fx_service.h"

#include <algorithm>

#include "engine/scene/engine.h"

namespace eng {

void FxService::add(ParticleEffect& effect) {
    for (auto& r : effects_)
        if (r.get() == &effect) return;
    effects_.emplace_back(effect);
}

void FxService::remove(ParticleEffect& effect) {
    for (auto& r : effects_)
        if (r.get() == &effect) r = nullptr;
    if (!iterating_) std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r; });
}

std::vector<ParticleEffect*> FxService::effects() const {
    std::vector<ParticleEffect*> out;
    for (auto& r : effects_)
        if (ParticleEffect* e = r.get(); e && e->isActiveAndEnabled()) out.push_back(e);
    return out;
}

int FxService::nextSeed() {
    // Never 0, which would mean "draw one".
    return static_cast<int>(seeds_.next() | 1u);
}

void FxService::onStage(Stage stage) {
    if (stage != Stage::FrameTweens) return;
    float dt = engine_.time().deltaTime;
    ++iterating_;
    for (size_t i = 0; i < effects_.size(); ++i)
        if (ParticleEffect* e = effects_[i].get(); e && e->isActiveAndEnabled()) e->simulate(dt);
    --iterating_;
    std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r; });
}

} // namespace eng
