#pragma once
// Path finding on a navigation mesh: A* over the polygons, then the funnel pulls the corridor tight into
// the fewest straight legs. A NavQuery only keeps scratch memory between searches, so one can serve
// every agent of a mesh and searches allocate nothing once it has warmed up.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/navmesh.h"

namespace eng {

struct NavFilter {
    std::uint32_t areaMask = kNavAllAreas;
    // Clearance kept from the mesh's outer edge where the path turns round a corner.
    float radius = 0;
    // How far start and end may lie off the mesh and still be moved onto it.
    float snapDistance = 5;
};

enum class NavPathStatus {
    Invalid,  // no path: the start (or the end) is not near any allowed polygon
    Partial,  // the end cannot be reached; the path leads to the reachable point nearest to it
    Complete, // the path ends at the requested end, moved onto the mesh
};

const char* toString(NavPathStatus status);

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners; // start, turning points, end
    std::vector<int> polygons; // the corridor, start polygon first
    float length() const;
};

class NavQuery {
public:
    // Fills `path` (always: an invalid path has no corners) and returns its status.
    NavPathStatus findPath(const NavMesh& mesh, Vec3 start, Vec3 end, NavPath& path,
                           const NavFilter& filter = {});
    // For callers that already know where they stand on the mesh.
    NavPathStatus findPath(const NavMesh& mesh, const NavHit& start, Vec3 end, NavPath& path,
                           const NavFilter& filter = {});

private:
    struct Node {
        float g = 0, f = 0;
        int parent = -1;     // polygon we came from
        int parentLink = -1; // index into the parent's links
        Vec3 pos{0, 0, 0};   // the point costs are measured to: the middle of the portal first used
        std::uint32_t visit = 0;
        bool closed = false;
    };
    struct Open {
        float f;
        int poly;
    };

    void stringPull(const NavMesh& mesh, Vec3 start, Vec3 end, const NavFilter& filter, NavPath& path);

    std::vector<Node> nodes_;
    std::vector<Open> open_;
    std::vector<Vec3> portalLeft_, portalRight_;
    std::uint32_t visit_ = 0;
    std::uint64_t meshSerial_ = 0;
};

} // namespace eng
