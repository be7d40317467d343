#pragma once
// A sign that only means something to the character on foot (the spot beside the cab that
// takes them back in): shown while the player walks, hidden while they drive, so it is not
// read as something to drive to.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class ShownOnFoot final : public eng::Cloneable<ShownOnFoot, eng::Behaviour> {
public:
    eng::Ref<eng::Object> view;

    void start() override { update(); }
    void update() override;
};

} // namespace game
