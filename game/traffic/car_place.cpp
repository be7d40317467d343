#include "game/traffic/car_place.h"

#include <algorithm>

#include "engine/tween/tween.h"

namespace game {

eng::Vec3 CarPlace::SlotOf(int index) const {
    // Both counts must be positive; a scene that sets 0 gets one slot on that axis
    // instead of a division by zero.
    const int z = std::max(1, maxCountOfMat_z);
    const int x = std::max(1, maxCountOfMat_x);
    const float depth = static_cast<float>(index % z);
    const float side = static_cast<float>((index / z) % x);
    const float layer = static_cast<float>(index / (z * x));
    return eng::kBack * depth * distanceEachMaterialZ + eng::kLeft * side * distanceEachMaterialX +
           eng::kUp * layer * distance_Y;
}

void CarPlace::update() {
    if (!carCollector) return;
    eng::Transform& collector = carCollector->transform();
    for (int i = 0; i < collector.childCount(); ++i) {
        eng::Transform& item = collector.child(i);
        const eng::Vec3 slot = SlotOf(i);
        if (!eng::approxEqual(item.localPosition(), slot)) eng::tween::localMove(item, slot, 0.2f);
        item.setLocalScale(eng::Vec3(0.8f));
        item.setLocalEulerAngles(eng::Vec3(0));
    }
}

} // namespace game
