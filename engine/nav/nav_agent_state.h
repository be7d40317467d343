#pragma once
// One agent's walk on a navigation mesh, as a plain value stepped with the frame time: it is put onto
// the mesh when enabled, plans a path to its destination, follows the path's legs with its speed,
// acceleration and braking, turns to face the way it goes, and stops once it is within its stopping
// distance of the end. The scene component wraps one of these; tests and benchmarks use it directly.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_query.h"
#include "engine/nav/navmesh.h"

namespace eng {

struct NavAgentSettings {
    float speed = 3.5f;         // metres per second
    float acceleration = 8;     // metres per second squared; 0 or less changes speed at once
    float angularSpeed = 120;   // degrees per second; 0 or less turns at once
    float stoppingDistance = 0; // the agent stops this far before the end of its path
    float radius = 0.5f;        // clearance kept from the mesh's outer edge at corners
    bool autoBraking = true;    // slow down so as to stop at the stopping distance, not overshoot
    std::uint32_t areaMask = kNavAllAreas;
    float placeDistance = 10; // how far off the mesh an agent may be enabled and still be put onto it
};

class NavAgentState {
public:
    NavAgentSettings settings;

    // Enables the agent at the mesh point nearest to `position`. Returns false when no allowed polygon
    // lies within the place distance: the agent is then enabled but off the mesh and does not move.
    bool enable(const NavMesh& mesh, Vec3 position, Quat rotation = kIdentity);
    // Stops the agent where it is and forgets its path.
    void disable();
    bool enabled() const { return enabled_; }
    bool onMesh() const { return onMesh_; }

    // Plans a path from where the agent stands to the mesh point nearest to `target`. A target that
    // cannot be reached gives a partial path to the nearest reachable point. False (and no path) when the
    // agent is disabled or off the mesh, or the target is not a number.
    bool setDestination(const NavMesh& mesh, NavQuery& query, Vec3 target);
    void resetPath();
    // Puts the agent down somewhere else at once (onto the mesh) and plans anew to the same destination.
    bool warp(const NavMesh& mesh, NavQuery& query, Vec3 position);
    // Takes up a place something else pushed the agent to, keeping its speed and destination.
    bool nudge(const NavMesh& mesh, NavQuery& query, Vec3 position);
    // Moves the agent along its path for dt seconds. A mesh other than the one it was put on makes it
    // stand anew on that mesh, without a path.
    void step(const NavMesh& mesh, float dt);

    Vec3 position() const { return position_; }
    Quat rotation() const { return rotation_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    NavPathStatus pathStatus() const { return hasPath_ ? status_ : NavPathStatus::Invalid; }
    // Along the path from here to its end; 0 without a path.
    float remainingDistance() const;
    // The corners still ahead, the path's end last.
    std::span<const Vec3> corners() const;
    // The polygon the agent stands on, -1 off the mesh.
    int polygon() const { return polygon_; }

private:
    bool place(const NavMesh& mesh, Vec3 position);
    float pathLeft() const;
    void clearPath();

    bool enabled_ = false, onMesh_ = false, hasPath_ = false, arrived_ = false;
    Vec3 position_{0, 0, 0}, velocity_{0, 0, 0}, destination_{0, 0, 0};
    Quat rotation_ = kIdentity;
    float speed_ = 0;
    int polygon_ = -1;
    std::uint64_t meshSerial_ = 0;
    NavPathStatus status_ = NavPathStatus::Invalid;
    NavPath path_;
    std::vector<float> after_; // path length from each corner to the end
    std::size_t next_ = 0;     // index of the corner the agent heads for
};

} // namespace eng
