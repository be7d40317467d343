#include "game/autopilot/route.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layer.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_service.h"
#include "engine/scene/engine.h"

namespace game {

namespace {
// Buildings and the town's trees are what stops a mover; cars it rams, triggers it drives through.
// The indexes are the "Ground", "Building" and "Decoration" layers of content/scenes.json.
constexpr int kGroundLayer = 1;
constexpr int kBuildingLayer = 9;
constexpr int kDecorationLayer = 14;
constexpr eng::LayerMask kBlocking =
    eng::LayerMask::of(kBuildingLayer) | eng::LayerMask::of(kDecorationLayer);
constexpr eng::LayerMask kGround = eng::LayerMask::of(kGroundLayer);
constexpr float kWaypointReached = 2.5f;
constexpr int kShortcutEveryFrames = 6;
} // namespace

float flatDistance(eng::Vec3 a, eng::Vec3 b) {
    return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
}

bool Route::crossesAvoided(eng::Vec3 a, eng::Vec3 b, eng::Vec3* centre) const {
    const eng::Vec2 p(a.x, a.z), q(b.x, b.z);
    const eng::Vec2 d = q - p;
    const float len2 = glm::dot(d, d);
    for (const eng::Vec3& c3 : avoid_) {
        const eng::Vec2 c(c3.x, c3.z);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(c - p, d) / len2, 0.0f, 1.0f) : 0.0f;
        if (glm::length(p + d * t - c) < avoidRadius_ + halfWidth_) {
            if (centre) *centre = c3;
            return true;
        }
    }
    return false;
}

bool Route::clearLine(eng::Vec3 a, eng::Vec3 b) const {
    if (crossesAvoided(a, b)) return false;
    auto& physics = engine_.service<eng::PhysicsService>();
    const float length = flatDistance(a, b);
    const int samples = std::max(1, static_cast<int>(std::ceil(length / halfWidth_)));
    const eng::Vec3 half(halfWidth_, 0.6f, halfWidth_);
    for (int i = 1; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const eng::Vec3 p = a + (b - a) * t;
        if (physics.checkBox(eng::Vec3(p.x, 1.0f, p.z), half, kBlocking, eng::QueryTriggers::Ignore))
            return false;
    }
    return true;
}

bool Route::onGround(eng::Vec3 p) const {
    auto& physics = engine_.service<eng::PhysicsService>();
    const eng::Vec3 probe(0.1f, 0.3f, 0.1f);
    for (const float dx : {-halfWidth_, halfWidth_})
        for (const float dz : {-halfWidth_, halfWidth_})
            if (!physics.checkBox(eng::Vec3(p.x + dx, -0.3f, p.z + dz), probe, kGround,
                                  eng::QueryTriggers::Ignore))
                return false;
    return true;
}

void Route::plan(eng::Vec3 from, eng::Vec3 to, bool viaRoads) {
    points_.clear();
    goal_ = to;
    sinceShortcut_ = 0;
    if (!viaRoads && clearLine(from, to)) {
        points_.push_back(to);
        return;
    }
    roads(from, to, points_);
    // Round the places to avoid: corners inside one go, and a leg that runs over one gets a
    // waypoint beside it, on whichever side leaves both new legs clear of it.
    auto inside = [this](eng::Vec3 p) { return crossesAvoided(p, p); };
    points_.erase(std::remove_if(points_.begin(), points_.end() - 1, inside), points_.end() - 1);
    eng::Vec3 at = from;
    for (std::size_t i = 0; i < points_.size() && points_.size() < 24; ++i) {
        eng::Vec3 c;
        if (!crossesAvoided(at, points_[i], &c)) {
            at = points_[i];
            continue;
        }
        eng::Vec3 dir = points_[i] - at;
        dir.y = 0;
        if (glm::length(dir) < 1e-3f) break;
        dir = glm::normalize(dir);
        const eng::Vec3 across(-dir.z, 0, dir.x);
        // Two waypoints abreast of the place, on whichever side (and at whichever distance) leaves
        // all three new legs clear.
        bool rounded = false;
        for (float scale : {1.0f, 1.4f, 1.9f}) {
            const float off = (avoidRadius_ + halfWidth_ + 2.5f) * scale;
            for (float side : {1.0f, -1.0f}) {
                eng::Vec3 a = c + across * (side * off) - dir * (off * 0.7f);
                eng::Vec3 b = c + across * (side * off) + dir * (off * 0.7f);
                a.y = b.y = 0;
                // Round on the town's ground: a way round past its edge is one the mover never gets back
                // from.
                if (!onGround(a) || !onGround(b)) continue;
                if (!clearLine(at, a) || !clearLine(a, b) || crossesAvoided(b, points_[i])) continue;
                points_.insert(points_.begin() + static_cast<long>(i), {a, b});
                rounded = true;
                break;
            }
            if (rounded) break;
        }
        if (!rounded) {
            // Hemmed in: the roads run over the place with no room beside it (a ramp across a
            // street between buildings and trees). Go another way, by a point off to one side.
            if (!byDetour(from, to)) break; // leave the rest to getting unstuck
            return;
        }
        at = points_[i];
    }
}

void Route::roads(eng::Vec3 from, eng::Vec3 to, std::vector<eng::Vec3>& out, bool reachTo) {
    eng::NavFilter filter;
    filter.snapDistance = 30;
    filter.radius = 2;
    eng::NavPath path;
    const std::size_t first = out.size();
    const eng::NavPathStatus status = engine_.service<eng::NavWorld>().findPath(from, to, path, filter);
    if (status != eng::NavPathStatus::Invalid)
        for (std::size_t i = 1; i < path.corners.size(); ++i)
            out.push_back(path.corners[i]);
    if (reachTo && (out.size() == first || flatDistance(out.back(), to) > 0.5f)) out.push_back(to);
}

bool Route::byDetour(eng::Vec3 from, eng::Vec3 to) {
    std::vector<eng::Vec3> best;
    float bestLength = 0;
    std::vector<eng::Vec3> way;
    for (const float reach : {20.0f, 35.0f, 50.0f}) {
        // The eight ways of the compass, written out so every build picks the same points.
        constexpr float kDiagonal = 0.70710678f;
        for (const eng::Vec2 dir :
             {eng::Vec2(1, 0), eng::Vec2(kDiagonal, kDiagonal), eng::Vec2(0, 1),
              eng::Vec2(-kDiagonal, kDiagonal), eng::Vec2(-1, 0), eng::Vec2(-kDiagonal, -kDiagonal),
              eng::Vec2(0, -1), eng::Vec2(kDiagonal, -kDiagonal)}) {
            const eng::Vec3 via(from.x + reach * dir.x, 0, from.z + reach * dir.y);
            if (!onGround(via)) continue;
            way.clear();
            // Only as far as the roads go towards it: the point itself may be inside a block.
            roads(from, via, way, false);
            if (way.empty()) continue;
            roads(way.back(), to, way);
            float length = 0;
            bool clear = true;
            eng::Vec3 at = from;
            for (const eng::Vec3& p : way) {
                if (crossesAvoided(at, p)) {
                    clear = false;
                    break;
                }
                length += flatDistance(at, p);
                at = p;
            }
            if (clear && (best.empty() || length < bestLength)) {
                best = way;
                bestLength = length;
            }
        }
        if (!best.empty()) break; // the nearest ring with a way is the shortest detour worth taking
    }
    if (best.empty()) return false;
    points_ = std::move(best);
    return true;
}

eng::Vec3 Route::next(eng::Vec3 at) {
    if (points_.empty()) return goal_;
    while (points_.size() > 1 && flatDistance(at, points_.front()) < kWaypointReached)
        points_.erase(points_.begin());
    // Cut corners over open ground: head for the farthest point still in plain sight.
    if (points_.size() > 1 && ++sinceShortcut_ >= kShortcutEveryFrames) {
        sinceShortcut_ = 0;
        for (std::size_t i = points_.size() - 1; i > 0; --i)
            if (clearLine(at, points_[i])) {
                points_.erase(points_.begin(), points_.begin() + static_cast<long>(i));
                break;
            }
    }
    return points_.front();
}

} // namespace game
