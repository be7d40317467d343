#pragma once
// A ramp the truck jumps from. While a jump is under way the ramp hides its own landing
// object and shows the next one.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class Ramp final : public eng::Cloneable<Ramp, eng::Behaviour> {
public:
    bool jumped = false;
    bool jumpBack = false; // launches the truck backwards
    eng::Ref<eng::Object> onJump;
    eng::Ref<eng::Object> NextOnJump;
    int levelIndex = 0;

    // Hosted by the truck, so it holds the ramp by handle.
    eng::Routine OnJumpChecker();

private:
    static eng::Routine OnJumpCheckerFor(eng::Ref<Ramp> self);
};

} // namespace game
