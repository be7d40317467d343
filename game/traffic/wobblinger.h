#pragma once
// The sway of stacked wrecks: each physics step a wreck starts a short move towards the
// horizontal position of the wreck two places below it, so the sway builds up towards the
// top. The first one to start switches every later tween of the game to physics steps.

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class Wobblinger final : public eng::Cloneable<Wobblinger, eng::Behaviour> {
public:
    bool setTargetAuto = false;
    eng::Ref<eng::Object> target;
    float followSpeed = 0; // seconds of each follow move
    eng::Vec3 targetSavedPos{0};

    void start() override;
    void fixedUpdate() override;

private:
    eng::Routine DelayRoutine();
};

} // namespace game
