#pragma once
// One counter box of the HUD. The box's own object is shown or hidden with its count.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class MaterialHudBox final : public eng::Cloneable<MaterialHudBox, eng::Behaviour> {
public:
    eng::Ref<eng::UiLabel> countTxt;
};

} // namespace game
