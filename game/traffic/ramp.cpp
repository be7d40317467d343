/*
 * Marks a ramp as jumped and swaps its two objects, then undoes the mark and shows the first one
 * again.
 */
#include "game/traffic/ramp.h"

namespace game {

eng::Routine Ramp::OnJumpChecker() {
    return OnJumpCheckerFor(eng::Ref<Ramp>(this));
}

eng::Routine Ramp::OnJumpCheckerFor(eng::Ref<Ramp> self) {
    self->jumped = true;
    if (self->onJump) self->onJump->setActive(false);
    if (self->NextOnJump) self->NextOnJump->setActive(true);
    co_await eng::WaitSeconds{3.0f};
    // The ramp may have been removed during the three seconds.
    if (!self) co_return;
    self->jumped = false;
    if (self->onJump) self->onJump->setActive(true);
}

} // namespace game
