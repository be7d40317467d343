/*
 * Moves one agent over the mesh as plain state: a spot, a planned path and a speed. enable() and
 * warp() find the spot through place(), setDestination() plans from it, and step() spends speed
 * times dt along the path's corners. The serial of the mesh last placed on is remembered, because
 * a polygon number means nothing on another build; a changed serial makes the agent be placed anew
 * before its polygon is used. after_ and next_ belong to path_ and are reset together with it.
 */
#include "engine/nav/nav_agent_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {} // namespace

bool NavAgentState::place(const NavMesh& mesh, Vec3 position) {
    // Stored even when the placing fails, so step() searches once per mesh instead of on every
    // frame.
    meshSerial_ = mesh.serial();
    auto hit = isFinite(position)
                   ? mesh.samplePosition(position, std::max(settings.placeDistance, 0.0f), settings.areaMask)
                   : std::nullopt;
    if (!hit) {
        onMesh_ = false;
        polygon_ = -1;
        // A finite position is kept even off the mesh, so a later mesh can be tried from the same
        // spot.
        if (isFinite(position)) position_ = position;
        return false;
    }
    onMesh_ = true;
    polygon_ = hit->polygon;
    position_ = hit->position;
    return true;
}

void NavAgentState::clearPath() {
    hasPath_ = false;
    arrived_ = false;
    status_ = NavPathStatus::Invalid;
    path_.corners.clear();
    path_.polygons.clear();
    after_.clear();
    next_ = 0;
}

bool NavAgentState::enable(const NavMesh& mesh, Vec3 position, Quat rotation) {
    enabled_ = true;
    rotation_ = rotation;
    speed_ = 0;
    velocity_ = kZero3;
    clearPath();
    return place(mesh, position);
}

void NavAgentState::disable() {
    enabled_ = false;
    speed_ = 0;
    velocity_ = kZero3;
    clearPath();
}

void NavAgentState::resetPath() {
    clearPath();
    speed_ = 0;
}

bool NavAgentState::setDestination(const NavMesh& mesh, NavQuery& query, Vec3 target) {
    if (!enabled_ || !isFinite(target)) return false;
    // polygon_ indexes the mesh the agent was placed on, so it must be renewed before it serves as
    // the start of a search.
    if (meshSerial_ != mesh.serial()) place(mesh, position_);
    if (!onMesh_) return false;
    NavFilter filter;
    filter.areaMask = settings.areaMask;
    filter.radius = std::max(settings.radius, 0.0f);
    // Wherever the target lies, head for the nearest point of the mesh.
    filter.snapDistance = std::numeric_limits<float>::infinity();
    NavHit here{position_, 0, polygon_};
    clearPath();
    if (query.findPath(mesh, here, target, path_, filter) == NavPathStatus::Invalid) return false;
    destination_ = path_.corners.back();
    status_ = path_.status;
    hasPath_ = true;
    after_.assign(path_.corners.size(), 0);
    // Sums run from the end backwards: legs of 3, 4 and 5 metres give 12, 9, 5 and 0.
    for (std::size_t i = path_.corners.size() - 1; i-- > 0;)
        after_[i] = after_[i + 1] + glm::distance(path_.corners[i], path_.corners[i + 1]);
    // Corner 0 is where the agent stands, so it heads for corner 1; a path of one corner leaves
    // only index 0.
    next_ = std::min<std::size_t>(1, path_.corners.size() - 1);
    return true;
}

bool NavAgentState::warp(const NavMesh& mesh, NavQuery& query, Vec3 position) {
    bool hadPath = hasPath_;
    Vec3 target = destination_;
    clearPath();
    speed_ = 0;
    if (!place(mesh, position)) return false;
    // The result reports the placing alone: when planning fails, warp() still returns true and the
    // agent has no path.
    if (hadPath && enabled_) setDestination(mesh, query, target);
    return true;
}

bool NavAgentState::nudge(const NavMesh& mesh, NavQuery& query, Vec3 position) {
    // warp() zeroes the speed, so it is saved first and given back only if a new path was found.
    float speed = speed_;
    bool placed = warp(mesh, query, position);
    if (placed && hasPath_) speed_ = speed;
    return placed;
}

float NavAgentState::pathLeft() const {
    if (!hasPath_ || next_ >= path_.corners.size()) return 0;
    return glm::distance(position_, path_.corners[next_]) + after_[next_];
}

float NavAgentState::remainingDistance() const {
    // Once arrived, the walk is over even if rounding leaves the last step a hair short of the
    // stopping distance: callers compare the two to decide what to do next.
    float left = pathLeft();
    return arrived_ ? std::min(left, std::max(settings.stoppingDistance, 0.0f)) : left;
}

std::span<const Vec3> NavAgentState::corners() const {
    if (!hasPath_ || next_ >= path_.corners.size()) return {};
    return std::span<const Vec3>(path_.corners).subspan(next_);
}

void NavAgentState::step(const NavMesh& mesh, float dt) {
    velocity_ = kZero3;
    // Written as a negated test so that a NaN dt is turned away too.
    if (!enabled_ || !(dt > 0) || !std::isfinite(dt)) return;
    if (meshSerial_ != mesh.serial()) {
        clearPath();
        speed_ = 0;
        place(mesh, position_);
    }
    if (!onMesh_ || !hasPath_) {
        speed_ = 0;
        return;
    }
    constexpr float kArrived = 1e-3f;
    const float travel = pathLeft() - std::max(settings.stoppingDistance, 0.0f);
    arrived_ = false;
    if (travel <= kArrived) {
        arrived_ = true;
        speed_ = 0;
        return;
    }
    float wanted = std::max(settings.speed, 0.0f);
    const float accel = settings.acceleration;
    // Braking at the same rate as speeding up stops the agent right at the stopping distance.
    if (settings.autoBraking && accel > 0) wanted = std::min(wanted, std::sqrt(2 * accel * travel));
    // Speed climbs by at most accel * dt but falls to the wanted value at once. With braking at 8
    // m/s² and 1 m left, that value is sqrt(2 * 8 * 1) = 4 m/s.
    speed_ = accel > 0 ? std::min(speed_ + accel * dt, wanted) : wanted;
    if (speed_ <= 0) return;

    const Vec3 from = position_;
    float budget = std::min(speed_ * dt, travel);
    if (travel - budget <= kArrived) arrived_ = true;
    while (budget > 0 && next_ < path_.corners.size()) {
        Vec3 c = path_.corners[next_];
        float d = glm::distance(position_, c);
        // One step can pass several corners: with 0.5 m to spend and a corner 0.2 m away, the
        // agent takes the corner and goes 0.3 m along the next leg.
        if (d <= budget) {
            position_ = c;
            budget -= d;
            ++next_;
        } else {
            position_ += (c - position_) * (budget / d);
            budget = 0;
        }
    }
    // Keeps next_ a valid index, so pathLeft() measures to the path's end.
    if (next_ >= path_.corners.size()) next_ = path_.corners.size() - 1;
    int poly = mesh.locate(position_, polygon_, settings.areaMask);
    // When no polygon holds the new position, the old polygon and the height taken along the leg
    // stay.
    if (poly >= 0) {
        polygon_ = poly;
        position_.y = mesh.heightAt(poly, position_);
    }
    velocity_ = (position_ - from) / dt;

    Vec3 flat(position_.x - from.x, 0, position_.z - from.z);
    // Without movement in the plane there is no direction to face, so the rotation is left alone.
    if (glm::dot(flat, flat) > 1e-12f) {
        Quat facing = lookRotation(flat);
        rotation_ =
            settings.angularSpeed > 0 ? rotateTowards(rotation_, facing, settings.angularSpeed * dt) : facing;
    }
}

} // namespace eng
