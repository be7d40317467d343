#pragma once
// The cash place: lays the money items under `moneyCollector` out in a grid of rows and
// layers every frame, so a collected item's slot is filled by the ones behind it. While
// tutorial step 4 is active it completes the step once the place has stood empty for 3 s.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CashPlace final : public eng::Cloneable<CashPlace, eng::Behaviour> {
public:
    static constexpr float kEmptyCashSeconds = 3;

    eng::Ref<eng::Object> moneyCollector;
    int maxCountOfMat_z = 3;
    int maxCountOfMat_x = 3;
    float distanceEachMaterialZ = -0.3f;
    float distanceEachMaterialX = -0.3f;
    float distance_Y = 1;

    void update() override;
    void onDisable() override { stepSeenSince_ = -1; } // its pending checks end with it

    // The local position of slot `index`.
    eng::Vec3 SlotPosition(int index) const;

private:
    // In place of one 3 s check started every frame: the earliest frame at which any of
    // them would complete the step is the first frame, 3 s or more after a frame that
    // saw step 4 active, in which the place is empty.
    void TutorialCheck();
    double stepSeenSince_ = -1; // game time of the first frame of the current step-4 run
};

} // namespace game
