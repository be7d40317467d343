#pragma once
// A pointer arrow in the world. It shows itself while it has a target farther away, on the
// ground plane, than `distanceToHide` (and, with `haveMaxDistance`, no farther in 3D than
// `maxDistanceToHide`), and turns to look at it.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class Indicator final : public eng::Cloneable<Indicator, eng::Behaviour> {
public:
    float distanceToHide = 0;
    float maxDistanceToHide = 0;
    bool haveMaxDistance = false;
    eng::Ref<eng::Object> indicatorObj;
    eng::Ref<eng::Object> target; // empty: the arrow stays hidden

    void update() override;
};

} // namespace game
