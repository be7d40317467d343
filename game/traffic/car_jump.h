#pragma once
// Holds a car still until its jump lands: `Shake` (bound in the scene, say to an animation
// event) kicks the camera noise for a moment and lets the car drive.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace eng {
class VirtualCamera;
class CameraNoise;
} // namespace eng

namespace game {

class CarJump final : public eng::Cloneable<CarJump, eng::Behaviour> {
public:
    float ShakeAmplitude = 1.2f;
    eng::Ref<eng::VirtualCamera> VirtualCamera;
    eng::Ref<eng::CameraNoise> virtualCameraNoise;

    void start() override;
    eng::Routine Shake();

private:
    void SetParentDriving(bool driving);
};

} // namespace game
