/*
 * Scans the registered cameras and brains, passing over inactive ones, to pick the live camera and
 * the main brain, and moves the cameras through `prepare`. Passes are told apart by a key: the
 * frame count, or a step counter that `onStage` raises before it steps the brains. Without that
 * order, a later physics step would look like a repeat and be skipped.
 */
#include "engine/camera/camera_service.h"

#include "engine/camera/camera_noise.h"
#include "engine/scene/engine.h"

namespace eng {

VirtualCamera* CameraService::pickLive() const {
    VirtualCamera* best = nullptr;
    cameras_.forEach([&](VirtualCamera& c) {
        if (!c.isActiveAndEnabled()) return;
        if (!best || c.priority() > best->priority() ||
            (c.priority() == best->priority() && c.priorityStamp() > best->priorityStamp()))
            best = &c;
    });
    return best;
}

CameraBrain* CameraService::mainBrain() const {
    return brains_.find([](const CameraBrain& b) { return b.isActiveAndEnabled(); });
}

void CameraService::prepare(float deltaTime, bool fixedStep) {
    // The kind belongs to the key because the two counters can hold equal numbers: frame 5 and
    // step 5 must both run.
    Pass pass{fixedStep, fixedStep ? fixedSteps_ : static_cast<std::uint64_t>(engine_.time().frameCount)};
    if (pass == lastPass_) return;
    lastPass_ = pass;
    cameras_.forEach([&](VirtualCamera& c) {
        if (!c.isActiveAndEnabled()) return;
        c.updateFollow(deltaTime);
        if (CameraNoise* n = c.noise(); n && n->enabled()) n->advance(deltaTime);
    });
}

void CameraService::onStage(Stage stage) {
    // Last in the step, whichever service came first: the brain shows what the step's
    // behaviours and trigger notifications did.
    if (stage != Stage::PhysicsLate) return;
    ++fixedSteps_;
    brains_.forEach([&](CameraBrain& b) {
        if (b.isActiveAndEnabled() && b.updateMode == BrainUpdate::FixedUpdate)
            b.step(engine_.time().fixedDeltaTime);
    });
}

} // namespace eng
