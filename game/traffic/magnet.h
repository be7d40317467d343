#pragma once
// The truck's magnet sphere: a collectable wreck touching it is taken onto the truck while
// there is room, and a full truck shows its alert.

#include "engine/scene/component.h"

namespace eng {
class Volume;
} // namespace eng

namespace game {

class Magnet final : public eng::Cloneable<Magnet, eng::Behaviour> {
public:
    void onTriggerEnter(eng::Volume& other) override;
};

} // namespace game
