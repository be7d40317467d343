/*
 * Checks generated meshes by their geometry rather than by stored vertex lists. One parameterised
 * test puts each listed shape through the same checks of indices, normals, winding, bounds and
 * volume. The others cover the plane's direction, appending with a transform and tint, mirroring,
 * and the names of the kinds. signedVolume ties several of them together, because a wrong winding
 * or a wrong index shows up in its result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265f;

// Signed volume by the divergence theorem: positive only for a closed mesh whose triangles
// face outwards.
float signedVolume(const MeshData& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
        // Each triangle forms a tetrahedron with the origin, whose signed volume is a · (b × c) /
        // 6. For the centred unit box, each of the 12 triangles has area 1/2 and lies 1/2 away,
        // adding 1/12, which makes 1 in all.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

struct ShapeCase {
    MeshKind kind;
    Vec3 size;    // extent of the bounds
    float volume; // 0 for open shapes
    float volumeTolerance;
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, IndicesNormalsWindingAndSize) {
    const ShapeCase& c = GetParam();
    MeshData m = makeMesh(c.kind);
    SCOPED_TRACE(toString(c.kind));
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The range comes first because the loops below index vertices without a check; a failed
    // ASSERT ends the test before they run.
    for (std::uint32_t i : m.indices)
        ASSERT_LT(i, m.vertices.size());
    for (const MeshVertex& v : m.vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        EXPECT_EQ(v.color.r, 255);
    }
    // Each triangle's winding agrees with the normals of its corners: faces point out.
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &d = m.vertices[m.indices[i + 2]];
        // The cross product points to the side from which the corners run counter-clockwise, and
        // its length is twice the triangle's area, so a near-zero length means a collapsed
        // triangle.
        Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
        for (const MeshVertex* v : {&a, &b, &d})
            ASSERT_GT(glm::dot(face, v->normal), 0.0f) << "triangle " << i / 3;
    }
    EXPECT_TRUE(approxEqual(m.boundsMax() - m.boundsMin(), c.size));
    EXPECT_TRUE(approxEqual((m.boundsMax() + m.boundsMin()) * 0.5f, kZero3));
    // The plane is open and encloses nothing, so its 0 skips the volume check.
    if (c.volume > 0) {
        EXPECT_NEAR(signedVolume(m), c.volume, c.volumeTolerance);
    }
}

// Round shapes are polygons, so their volume sits a little under the true solid's.
INSTANTIATE_TEST_SUITE_P(AllKinds, MeshShapes,
                         ::testing::Values(ShapeCase{MeshKind::Box, {1, 1, 1}, 1.0f, 1e-5f},
                                           ShapeCase{MeshKind::Plane, {1, 0, 1}, 0, 0},
                                           ShapeCase{MeshKind::Cylinder, {1, 1, 1}, kPi * 0.25f, 0.04f},
                                           ShapeCase{MeshKind::Cone, {1, 1, 1}, kPi * 0.25f / 3, 0.015f},
                                           ShapeCase{MeshKind::Sphere, {1, 1, 1}, kPi / 6, 0.04f},
                                           ShapeCase{
                                               MeshKind::Capsule, {1, 2, 1}, kPi * 0.25f + kPi / 6, 0.08f}),
                         [](const auto& info) { return std::string(toString(info.param.kind)); });

TEST(Mesh, PlaneFacesUp) {
    MeshData m = makePlane();
    EXPECT_EQ(m.triangleCount(), 2);
    for (const MeshVertex& v : m.vertices)
        EXPECT_TRUE(approxEqual(v.normal, kUp));
}

TEST(Mesh, AppendMovesTurnsAndTints) {
    MeshData m;
    // Scaling comes before the move, so this box spans x from 9 to 11 and the next one from -10.5
    // to -9.5, which gives the bounds below.
    m.append(makeBox(), glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::scale(Mat4(1), Vec3(2, 1, 1)),
             {255, 0, 0, 255});
    m.append(makeBox(), glm::translate(Mat4(1), Vec3(-10, 0, 0)));
    EXPECT_EQ(m.triangleCount(), 24);
    EXPECT_TRUE(approxEqual(m.boundsMin(), Vec3(-10.5f, -0.5f, -0.5f)));
    EXPECT_TRUE(approxEqual(m.boundsMax(), Vec3(11, 0.5f, 0.5f)));
    // The volumes add up to 2 + 1. If the second box's indices were not shifted past the first
    // box's vertices, they would count the first box twice and give 4.
    EXPECT_NEAR(signedVolume(m), 3.0f, 1e-4f);
    EXPECT_EQ(m.vertices.front().color.g, 0);
    EXPECT_EQ(m.vertices.back().color.g, 255);
    for (std::uint32_t i : m.indices)
        ASSERT_LT(i, m.vertices.size());
}

TEST(Mesh, MirroredAppendStillFacesOut) {
    MeshData m;
    // A mirror reverses the winding, so append has to turn the triangles round again or the volume
    // would come out negative. The ideal cone has π / 12, about 0.26, and the polygonal one
    // slightly less, hence the limit of 0.2.
    m.append(makeCone(), glm::scale(Mat4(1), Vec3(-1, 1, 1)));
    EXPECT_GT(signedVolume(m), 0.2f);
    for (const MeshVertex& v : m.vertices)
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

TEST(Mesh, KindNamesRoundTrip) {
    // Relies on the kinds being numbered from 0 without gaps.
    for (int k = 0; k < kMeshKindCount; ++k) {
        MeshKind parsed{};
        ASSERT_TRUE(parseMeshKind(toString(static_cast<MeshKind>(k)), parsed));
        EXPECT_EQ(static_cast<int>(parsed), k);
    }
    // Starts from a real kind so that the last check can show a refused name leaves the output
    // untouched. Matching is case-sensitive.
    MeshKind out = MeshKind::Cone;
    EXPECT_FALSE(parseMeshKind("box", out));
    EXPECT_FALSE(parseMeshKind("", out));
    EXPECT_EQ(out, MeshKind::Cone);
}

} // namespace
} // namespace eng
