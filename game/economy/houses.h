#pragma once
// A district's houses coming up once its site is built: a group raises its houses one after
// another, and each house wears one of its looks, picked at random, and can kick the camera
// when it lands.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace eng {
class VirtualCamera;
class CameraNoise;
} // namespace eng

namespace game {

// Its children are the houses, inactive until the group starts.
class HousesController final : public eng::Cloneable<HousesController, eng::Behaviour> {
public:
    void start() override;
    eng::Routine BuildingsBuild();
};

// Its children are the looks; the last one is a spare that is never picked when there are more.
class HouseRandomizer final : public eng::Cloneable<HouseRandomizer, eng::Behaviour> {
public:
    float ShakeAmplitude = 1.2f;
    eng::Ref<eng::VirtualCamera> VirtualCamera; // may be empty: such a house never shakes
    eng::Ref<eng::CameraNoise> virtualCameraNoise;

    void start() override;
    eng::Routine Shake();

private:
    // The truck or the character standing where the house comes up would be shut in its walls,
    // or carried up onto its roof with no ground ahead: each steps out to the nearest free side.
    void ClearFootprint(const eng::Object& look);
};

} // namespace game
