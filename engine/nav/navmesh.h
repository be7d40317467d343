#pragma once
// The navigation mesh the traffic drives on: convex polygons lying in the xz plane, each corner with its
// own height, each polygon with an area id. Built once at load time from authored polygons; polygons
// whose edges meet (fully or in part) are joined automatically. Read-only afterwards, so any number of
// agents and queries can share one mesh.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

inline constexpr int kNavAreaCount = 32;
inline constexpr std::uint32_t kNavAllAreas = 0xffffffffu;
constexpr std::uint32_t navAreaBit(int area) {
    return 1u << area;
}

// One authored polygon: convex in xz, either winding; y is the surface height at each corner.
struct NavPolygon {
    std::vector<Vec3> points;
    int area = 0; // 0..31
};

struct NavBuildSettings {
    // Corners closer than this become one; edges this close to each other's line are joined.
    float weldDistance = 0.01f;
    // Largest height difference across a joined edge.
    float stepHeight = 0.3f;
};

struct NavHit {
    Vec3 position{0, 0, 0};
    float distance = 0;
    int polygon = -1;
};

// One way from a polygon into a neighbour. Left and right are the portal's ends as seen walking across,
// taking (x, z) as a right-handed plane. An end on the mesh's outer edge is where an agent keeps its
// radius off; an end inside the mesh (where more polygons meet) needs no clearance.
struct NavLink {
    int neighbour = -1;
    Vec3 left{0, 0, 0}, right{0, 0, 0};
    bool leftOnBoundary = true, rightOnBoundary = true;
};

struct NavMeshBuild;

class NavMesh {
public:
    // An empty mesh: every query misses.
    NavMesh() = default;

    // Either a whole mesh or an error naming the first bad polygon; never a half-built mesh.
    static NavMeshBuild build(std::span<const NavPolygon> polygons, const NavBuildSettings& settings = {});

    bool empty() const { return polys_.empty(); }
    int polygonCount() const { return static_cast<int>(polys_.size()); }
    int area(int polygon) const { return polys_[polygon].area; }
    // Corners in counter-clockwise (x, z) order, after welding.
    std::vector<Vec3> corners(int polygon) const;
    std::span<const NavLink> links(int polygon) const;
    Vec3 centre(int polygon) const { return polys_[polygon].centre; }
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    // Different for every build; agents notice when they are handed a different mesh.
    std::uint64_t serial() const { return serial_; }

    // The nearest mesh point within maxDistance of p (straight-line distance) on a polygon whose area is
    // in the mask. Ties go to the lower polygon index, so the answer never depends on the search order.
    std::optional<NavHit> samplePosition(Vec3 p, float maxDistance,
                                         std::uint32_t areaMask = kNavAllAreas) const;

    // The point of a polygon nearest to p: straight above or below p when p's xz lies inside it, otherwise
    // on its rim.
    Vec3 closestPoint(int polygon, Vec3 p) const;
    // Whether p's xz lies inside the polygon, allowing a small tolerance on its rim.
    bool containsXZ(int polygon, Vec3 p) const;
    // Surface height of a polygon at p's xz (p inside or on its rim).
    float heightAt(int polygon, Vec3 p) const;
    // The polygon under (or over) p whose surface is nearest in height, trying the hint and its neighbours
    // first; -1 when p's xz is outside every allowed polygon.
    int locate(Vec3 p, int hint = -1, std::uint32_t areaMask = kNavAllAreas) const;

private:
    struct Poly {
        int firstCorner = 0, cornerCount = 0;
        int firstLink = 0, linkCount = 0;
        int area = 0;
        Vec3 bmin{0, 0, 0}, bmax{0, 0, 0};
        Vec3 centre{0, 0, 0};
    };

    Vec3 corner(const Poly& p, int i) const { return verts_[cornerIndex_[p.firstCorner + i]]; }
    float boundsDistanceSq(const Poly& p, Vec3 q) const;
    int cellX(float x) const;
    int cellZ(float z) const;
    std::span<const int> cell(int cx, int cz) const;
    void buildGrid(float margin);

    std::vector<Vec3> verts_;
    std::vector<int> cornerIndex_;
    std::vector<Poly> polys_;
    std::vector<NavLink> links_;
    Vec3 boundsMin_{0, 0, 0}, boundsMax_{0, 0, 0};
    float tolerance_ = 0.01f;
    std::uint64_t serial_ = 0;

    // A uniform xz grid of polygon lists for the point queries.
    float cellSize_ = 1;
    float gridX0_ = 0, gridZ0_ = 0;
    int gridW_ = 0, gridH_ = 0;
    std::vector<int> cellStart_;
    std::vector<int> cellPolys_;

    friend struct NavMeshBuilder;
};

struct NavMeshBuild {
    NavMesh mesh;
    std::string error;   // empty when the build succeeded
    int badPolygon = -1; // index of the polygon the error names, -1 when it names none
    bool ok() const { return error.empty(); }
};

} // namespace eng
