#pragma once
// Hand-held wobble for a virtual camera. The amplitude gain scales the whole profile:
// a gain of 0 leaves the camera exactly still, which is how shakes switch off.

#include <array>
#include <cstdint>

#include "engine/camera/camera_pose.h"
#include "engine/scene/component.h"

namespace eng {

class CameraNoise final : public Cloneable<CameraNoise, Component> {
public:
    float amplitudeGain = 0;
    float frequencyGain = 1;
    // The profile: how far each axis moves at gain 1, in metres and degrees (camera-local
    // axes), and how fast, in wobbles per second.
    Vec3 positionAmplitude{0.25f, 0.25f, 0.1f};
    Vec3 rotationAmplitude{1.0f, 1.0f, 0.5f};
    float frequency = 6;
    // Same seed, same wobble.
    int seed = 1;

    void setAmplitudeGain(float gain) { amplitudeGain = gain; }
    void advance(float seconds);
    CameraPose apply(const CameraPose& pose) const;

private:
    float channel(int index) const;
    void reseed() const;

    double cycles_ = 0;
    struct Wave {
        float rate = 1;
        float phase = 0;
    };
    mutable std::array<std::array<Wave, 3>, 6> waves_{};
    mutable int seededWith_ = 0;
    mutable bool seeded_ = false;
};

} // namespace eng
