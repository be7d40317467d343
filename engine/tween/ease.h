#pragma once
// Easing curves: map the share of a tween's time that has passed (0..1) to the share
// of the change to apply. Every curve gives 0 at 0 and 1 at 1; Back and Elastic
// overshoot on the way.

#include <cstdint>

namespace eng {

// clang-format off
enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The curve a tween gets when none is named.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to [0, 1].
float evaluate(Ease ease, float t);

} // namespace eng
