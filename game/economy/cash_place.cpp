/*
 * Assigns money items to grid slots by their child index: removing one shifts the later indices,
 * and the next frames slide those items along. The same update then times the tutorial's
 * empty-place check, whose start time is reset whenever its step is not active.
 */
#include "game/economy/cash_place.h"

#include "engine/core/math.h"
#include "engine/physics/volume.h"
#include "engine/tween/tween.h"
#include "game/ui/tutorial_controller.h"

namespace game {

// The row index runs first, then the column, then the layer; both counts must be above 0. With 3
// by 3, index 14 gives row 2, column 1, layer 1.
eng::Vec3 CashPlace::SlotPosition(int index) const {
    const int z = maxCountOfMat_z;
    const int x = maxCountOfMat_x;
    const float row = static_cast<float>(index % z);
    const float column = static_cast<float>((index / z) % x);
    const float layer = static_cast<float>(index / (z * x));
    return eng::kBack * (distanceEachMaterialZ * row) + eng::kLeft * (distanceEachMaterialX * column) +
           eng::kUp * (distance_Y * layer);
}

void CashPlace::update() {
    if (moneyCollector && maxCountOfMat_z > 0 && maxCountOfMat_x > 0) {
        eng::Transform& collector = moneyCollector->transform();
        for (int i = 0; i < collector.childCount(); ++i) {
            eng::Transform& item = collector.child(i);
            // Still flying in, or already sliding to its slot.
            if (eng::tween::isTweening(item)) continue;
            const eng::Vec3 slot = SlotPosition(i);
            if (!eng::approxEqual(item.localPosition(), slot)) eng::tween::localMove(item, slot, 0.2f);
            item.setLocalScale(eng::Vec3(0.8f));
            item.setLocalEulerAngles(eng::Vec3(0));
            if (eng::BoxVolume* box = item.object().getComponent<eng::BoxVolume>()) box->setEnabled(true);
        }
    }
    TutorialCheck();
}

void CashPlace::TutorialCheck() {
    const TutorialController* tutorial = TutorialController::instance.get();
    if (!tutorial || tutorial->activeTutorialIndex != TutorialStep::kCashCollected) {
        stepSeenSince_ = -1;
        return;
    }
    const double now = time().preciseTime;
    if (stepSeenSince_ < 0) stepSeenSince_ = now;
    // Only the start of the step is timed, not the emptiness: an item still there at 3 s and taken
    // at 3.5 s completes the step at 3.5 s.
    if (eng::isDue(now, stepSeenSince_ + static_cast<double>(kEmptyCashSeconds)) &&
        transform().childCount() == 0)
        TutorialController::instance->OnCompleteTutorialStep(TutorialStep::kCashCollected, true, true);
}

} // namespace game
