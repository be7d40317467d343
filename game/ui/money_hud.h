#pragma once
// The label on the flying money icon: the amount gained.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class MoneyHud final : public eng::Cloneable<MoneyHud, eng::Behaviour> {
public:
    eng::Ref<eng::UiLabel> hudText;
};

} // namespace game
