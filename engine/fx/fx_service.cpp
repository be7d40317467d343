/*
 * Steps the active and enabled particle effects by the frame's deltaTime in the FrameTweens stage,
 * lists them on request and hands out seeds.
 */
#include "engine/fx/fx_service.h"

#include "engine/scene/engine.h"

namespace eng {

std::vector<ParticleEffect*> FxService::effects() const {
    std::vector<ParticleEffect*> out;
    effects_.forEach([&](ParticleEffect& e) {
        if (e.isActiveAndEnabled()) out.push_back(&e);
    });
    return out;
}

// Forcing the lowest bit makes every seed odd, so draws of 6 and 7 both give 7.
int FxService::nextSeed() {
    // Never 0, which would mean "draw one".
    return static_cast<int>(seeds_.next() | 1u);
}

void FxService::onStage(Stage stage) {
    if (stage != Stage::FrameTweens) return;
    float dt = engine_.time().deltaTime;
    effects_.forEach([&](ParticleEffect& e) {
        if (e.isActiveAndEnabled()) e.simulate(dt, unseen_);
    });
}

} // namespace eng
