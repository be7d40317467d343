#include "game/core/reduced_motion.h"

#include "engine/scene/motion.h"
#include "game/core/save_system_manager.h"

namespace game {

void ReducedMotion::set(bool on) {
    on_ = on;
    SaveSystemManager::SaveField(kKey, on);
}

void ReducedMotion::load(eng::Engine& engine) {
    const int saved = SaveSystemManager::LoadField(kKey, -1);
    if (saved >= 0) {
        on_ = saved != 0;
        return;
    }
    // Nothing saved: the first start. Where the system has no say (the desktop, a replay)
    // nothing is written, so such a game's save is what it always was.
    const std::optional<bool> wish = engine.service<eng::MotionPreference>().reduceMotion;
    on_ = wish.value_or(false);
    if (wish) SaveSystemManager::SaveField(kKey, on_);
}

// A tour's routine is ended with the scene, while the engine's services still stand, so the
// service outlives every cut.
ReducedMotion::TourCut::TourCut(eng::Engine& engine) {
    ReducedMotion& motion = of(engine);
    if (!motion.on()) return;
    motion_ = &motion;
    if (motion.cuts_++ > 0) return;
    eng::CameraBrain* brain = eng::mainCamera(engine);
    motion.cutBrain_ = brain;
    if (!brain) return;
    motion.glide_ = brain->defaultBlend;
    brain->defaultBlend = {eng::BlendStyle::Cut, 0};
}

ReducedMotion::TourCut::~TourCut() {
    if (!motion_ || --motion_->cuts_ > 0) return;
    if (eng::CameraBrain* brain = motion_->cutBrain_.get()) brain->defaultBlend = motion_->glide_;
    motion_->cutBrain_ = nullptr;
}

} // namespace game
