#pragma once
// Turns its object to face the truck camera each frame, while `look` is set.

#include "engine/scene/component.h"

namespace game {

class CameraLooker final : public eng::Cloneable<CameraLooker, eng::Behaviour> {
public:
    bool look = false;

    void update() override;
};

} // namespace game
