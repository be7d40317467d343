#pragma once
// Watches for the moment a player would call the game broken: what they steer (the truck, or
// the character on foot) is out of the camera's view, or does not move while the stick is
// held, for longer than a few seconds. The autopilot keeps one running in every run and
// prints its hits, so a camera left behind or a truck that ignores the stick shows up in the
// tuning report instead of on a player's phone.

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
} // namespace eng

namespace game {

struct LostHit {
    std::string what; // "out of view" or "not moving"
    double at = 0;    // simulated seconds when it began
    eng::Vec3 where{0, 0, 0};
};

class LostWatch {
public:
    static constexpr double kPatience = 3.0; // seconds

    // One look after a frame, `seconds` being the watch's own clock.
    void look(eng::Engine& engine, double seconds);
    const std::vector<LostHit>& hits() const { return hits_; }

    // Whether a world point lies inside the main camera's view (a portrait or landscape screen
    // of `aspect` width / height), with a margin of `margin` of the half-extent.
    static bool inView(eng::Engine& engine, eng::Vec3 point, float aspect, float margin = 0.95f);

private:
    void watch(bool bad, double& since, bool& reported, const char* what, eng::Vec3 where, double seconds);

    double outSince_ = -1;
    bool outReported_ = false;
    double stillSince_ = -1;
    bool stillReported_ = false;
    eng::Vec3 stillFrom_{0, 0, 0};
    std::vector<LostHit> hits_;
};

} // namespace game
