#pragma once
// The way from where the autopilot stands to where it wants to be: straight over open ground
// when nothing solid is in the way, else along the roads of the navigation mesh (whose polygons
// run round every block) and on from the road to the goal. While it is followed, corners that
// can be cut over open ground are cut.

#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
}

namespace game {

class Route {
public:
    // `halfWidth`: half the mover's width, kept clear of buildings and trees.
    Route(eng::Engine& engine, float halfWidth) : engine_(engine), halfWidth_(halfWidth) {}

    // Plans anew from `from` to `to`. `viaRoads` skips the straight try (after getting stuck).
    void plan(eng::Vec3 from, eng::Vec3 to, bool viaRoads = false);
    // Where to head now, from `at`: passes the waypoints reached and cuts the corners it can.
    eng::Vec3 next(eng::Vec3 at);
    eng::Vec3 goal() const { return goal_; }
    bool planned() const { return !points_.empty(); }
    const std::vector<eng::Vec3>& points() const { return points_; }
    void clear() { points_.clear(); }
    // Whether a mover of this width can go straight from a to b without meeting a building.
    bool clearLine(eng::Vec3 a, eng::Vec3 b) const;
    // Places to keep away from (a ramp that would throw the truck into the air), as circles.
    void setAvoid(std::vector<eng::Vec3> centres, float radius) {
        avoid_ = std::move(centres);
        avoidRadius_ = radius;
    }
    // Whether going straight from a to b passes one of those places.
    bool crossesAvoided(eng::Vec3 a, eng::Vec3 b, eng::Vec3* centre = nullptr) const;
    // Whether a mover of this width standing at `p` has the town's ground under all of it.
    bool onGround(eng::Vec3 p) const;
    float halfWidth() const { return halfWidth_; }
    void setHalfWidth(float halfWidth) { halfWidth_ = halfWidth; }

private:
    // Appends the roads' way from `from` towards `to` (without `from`); with `reachTo`, on to `to`.
    void roads(eng::Vec3 from, eng::Vec3 to, std::vector<eng::Vec3>& out, bool reachTo = true);
    // A way to `to` by a point off to one side whose legs keep clear of the avoided places;
    // false (and the points left as they were) when there is none near.
    bool byDetour(eng::Vec3 from, eng::Vec3 to);

    eng::Engine& engine_;
    float halfWidth_;

    std::vector<eng::Vec3> points_; // still ahead, the goal last
    std::vector<eng::Vec3> avoid_;
    float avoidRadius_ = 0;
    eng::Vec3 goal_{0, 0, 0};
    int sinceShortcut_ = 0;
};

float flatDistance(eng::Vec3 a, eng::Vec3 b);

} // namespace game
