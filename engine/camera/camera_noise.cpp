/*
 * Turns a seed and a running cycle count into a smooth wobble added to a camera pose. Time only
 * moves the count forward; applying the pose reads it, rebuilding the wave table first if the seed
 * has changed.
 */
#include "engine/camera/camera_noise.h"

#include <cmath>

#include "engine/core/det_math.h"
#include "engine/core/random.h"

namespace eng {

namespace {
// Three waves per channel at rates that never line up, so the wobble does not visibly repeat.
constexpr float kBaseRates[3] = {1.0f, 2.137f, 4.371f};
// The weights sum to 1, so a channel stays within -1 to 1 and the amplitudes are true limits.
constexpr float kWeights[3] = {0.5f, 0.3f, 0.2f};
constexpr double kTwoPi = 6.283185307179586;
} // namespace

void CameraNoise::reseed() const {
    Random random(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 2654435761u + 17);
    for (auto& channel : waves_)
        for (int k = 0; k < 3; ++k)
            channel[k] = {kBaseRates[k] * random.range(0.8f, 1.25f), random.value()};
    seededWith_ = seed;
    seeded_ = true;
}

void CameraNoise::advance(float seconds) {
    // Accumulating cycles lets the frequency change without a jump: half a second at frequency 6
    // and gain 1 adds 3.
    if (seconds > 0) cycles_ += static_cast<double>(seconds) * frequency * frequencyGain;
}

float CameraNoise::channel(int index) const {
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
        const Wave& w = waves_[index][k];
        sum += kWeights[k] * static_cast<float>(dmath::sin(kTwoPi * (cycles_ * w.rate + w.phase)));
    }
    return sum;
}

CameraPose CameraNoise::apply(const CameraPose& pose) const {
    if (amplitudeGain == 0) return pose;
    if (!seeded_ || seededWith_ != seed) reseed();
    Vec3 move = positionAmplitude * Vec3(channel(0), channel(1), channel(2)) * amplitudeGain;
    Vec3 turn = rotationAmplitude * Vec3(channel(3), channel(4), channel(5)) * amplitudeGain;
    CameraPose out = pose;
    // Rotating the offset by the pose makes it camera-local.
    out.position += pose.rotation * move;
    out.rotation = glm::normalize(pose.rotation * fromEuler(turn));
    return out;
}

} // namespace eng
