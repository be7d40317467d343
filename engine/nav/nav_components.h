#pragma once
// Scene components of the navigation service: the agent that walks its object over the mesh, and the
// sources that put road polygons into the mesh.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/nav_agent_state.h"
#include "engine/scene/object.h"

namespace eng {

class NavWorld;

// Walks its object over the navigation mesh: put onto the mesh when enabled, heads for its destination
// and writes the object's world position (and rotation) every frame. Moving the object from outside
// while the agent is enabled puts the agent down at the new place, still bound for its destination.
class NavAgent final : public Cloneable<NavAgent, Component> {
public:
    // Scene-set.
    float speed = 3.5f;
    float acceleration = 8;
    float angularSpeed = 120;
    float stoppingDistance = 0;
    float radius = 0.5f;
    bool autoBraking = true;
    int areaMask = -1; // a bit per area; -1 for all
    float placeDistance = 10;
    float baseOffset = 0; // height of the object's origin above the mesh
    bool updatePosition = true;
    bool updateRotation = true;

    // False (with a warning) when the agent is disabled or not on the mesh.
    bool setDestination(Vec3 target);
    void resetPath();
    // Moves the agent (and its object) somewhere else at once; false when disabled or nowhere near the mesh.
    bool warp(Vec3 position);

    float remainingDistance() const { return run_.state.remainingDistance(); }
    bool hasPath() const { return run_.state.hasPath(); }
    NavPathStatus pathStatus() const { return run_.state.pathStatus(); }
    Vec3 destination() const { return run_.state.destination(); }
    Vec3 velocity() const { return run_.state.velocity(); }
    bool isOnNavMesh() const { return isActiveAndEnabled() && run_.state.onMesh(); }
    std::span<const Vec3> corners() const { return run_.state.corners(); }
    const NavAgentState& state() const { return run_.state; }

    void onEnable() override;
    void onDisable() override;

    // One frame of walking; called by the navigation service.
    void advance(NavWorld& world, float dt);

private:
    NavAgentSettings settingsNow() const;
    void writeBack(bool turn);
    void followPushes(NavWorld& world);
    void warnIfOffMesh(NavWorld& world);

    // Walking state belongs to this agent alone: a clone starts afresh.
    struct Run {
        NavAgentState state;
        Vec3 written{0, 0, 0};
        bool warned = false;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    Run run_;
};

// Anything that puts polygons into the scene's navigation mesh while it is enabled. The polygons are
// taken when the mesh is rebuilt, which happens whenever a source is enabled or disabled.
class NavMeshSource : public Component {
public:
    // Adds this source's polygons; what is wrong with its settings when it cannot.
    virtual std::optional<std::string> appendPolygons(std::vector<NavPolygon>& out) const = 0;
    void onEnable() override;
    void onDisable() override;
};

// A loop of road round a rectangular block centred on the object (x, z), at the object's height.
class NavRoadLoop final : public Cloneable<NavRoadLoop, NavMeshSource> {
public:
    Vec2 blockSize{20, 20}; // x, z
    float width = 8;
    int area = 0;
    std::optional<std::string> appendPolygons(std::vector<NavPolygon>& out) const override;
};

// One convex polygon, its corners in the object's local space.
class NavSurface final : public Cloneable<NavSurface, NavMeshSource> {
public:
    std::vector<Vec3> points;
    int area = 0;
    std::optional<std::string> appendPolygons(std::vector<NavPolygon>& out) const override;
};

// Adds the components above to the type registry (safe to call more than once).
void registerNavTypes();

} // namespace eng
