#pragma once
// Small meshes shared by the navigation tests.

#include <gtest/gtest.h>

#include "engine/nav/navmesh.h"
#include "engine/nav/road_mesh.h"

namespace navtest {

inline eng::NavPolygon rect(float x0, float z0, float x1, float z1, int area = 0, float y = 0) {
    return eng::NavPolygon{{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, area};
}

inline eng::NavMesh build(const std::vector<eng::NavPolygon>& polys) {
    eng::NavMeshBuild b = eng::NavMesh::build(polys);
    EXPECT_TRUE(b.ok()) << b.error;
    return std::move(b.mesh);
}

// One 8 m road loop round a 20 x 20 block at the origin: the block is the hole in the mesh.
inline eng::NavMesh loopMesh() {
    return build(eng::roadLoop({0, 0}, {20, 20}, 8));
}

} // namespace navtest
