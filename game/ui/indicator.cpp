/*
 * Decides at each update, from the distance between its own object and the target, whether the
 * arrow object shows, and keeps a shown arrow turned to the target.
 */
#include "game/ui/indicator.h"

#include "engine/tween/tween.h"
#include "game/core/reduced_motion.h"

namespace game {

void Indicator::update() {
    eng::Object& arrow = *indicatorObj;
    if (!target) {
        if (arrow.activeSelf()) arrow.setActive(false);
        return;
    }
    const eng::Vec3 from = transform().position();
    const eng::Vec3 to = target->transform().position();
    const float d3 = glm::length(to - from);
    const bool withinFar = d3 <= maxDistanceToHide || !haveMaxDistance;
    const float dPlane = glm::length(eng::Vec2(to.x - from.x, to.z - from.z));

    if (dPlane > distanceToHide && withinFar) {
        // Acting only on the change from hidden to shown plays the punch once per appearance, not
        // at every update.
        if (!arrow.activeSelf()) {
            arrow.setActive(true);
            eng::tween::punchScale(arrow, ReducedMotion::of(engine()).punch(eng::Vec3(0.2f)), 0.5f, 10, 1);
        }
        arrow.transform().lookAt(to);
    } else if (arrow.activeSelf()) {
        arrow.setActive(false);
    }
}

} // namespace game
