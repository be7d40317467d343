#pragma once
// The label on the flying money icon: the amount gained.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/ui/ui_types.h"

namespace game {

class MoneyHud : public eng::Cloneable<MoneyHud, eng::Behaviour> {
public:
    eng::Ref<TextLabel> hudText;
};

} // namespace game
