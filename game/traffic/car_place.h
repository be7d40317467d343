#pragma once
// Lays the children of a collector out on a grid, row by row and layer by layer, gliding
// each one onto its slot.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CarPlace final : public eng::Cloneable<CarPlace, eng::Behaviour> {
public:
    eng::Ref<eng::Object> carCollector;
    int maxCountOfMat_z = 3; // slots along the depth axis
    int maxCountOfMat_x = 3; // slots along the side axis
    float distanceEachMaterialZ = -0.3f;
    float distanceEachMaterialX = -0.3f;
    float distance_Y = 1;

    void update() override;

    // The local slot of child `index`.
    eng::Vec3 SlotOf(int index) const;
};

} // namespace game
