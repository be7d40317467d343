#pragma once
// Mesh data on the CPU side: the procedural low-poly shapes every scene object is built from,
// and meshes combined from them. Triangles wind so that cross(b - a, c - a) points out of the
// surface; vertex normals point outwards.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace eng {

// The built-in shapes. Each is centred on the origin and fits the unit cube, except the capsule,
// which is 1 wide and 2 tall like a standing figure. The plane lies in x-z and faces +y.
enum class MeshKind { Box, Cylinder, Sphere, Capsule, Plane, Cone };
inline constexpr int kMeshKindCount = 6;

const char* toString(MeshKind kind);
// Exact, case-sensitive names as written by toString ("Box", "Cylinder", ...).
bool parseMeshKind(std::string_view name, MeshKind& out);

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Color32 color; // multiplies the material colour; white by default
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle

    // Appends `other` moved by `transform`, its normals turned with it and its vertex colours
    // multiplied by `tint`; the way mesh recipes build a truck from boxes.
    void append(const MeshData& other, const Mat4& transform = Mat4(1), Color32 tint = {});
    void setColor(Color32 color);
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

// Segment counts keep the toy look: few enough to read as low-poly, enough to read as round.
MeshData makeBox();
MeshData makePlane();
MeshData makeCylinder(int segments = 16);
MeshData makeCone(int segments = 16);
MeshData makeSphere(int segments = 16, int rings = 10);
MeshData makeCapsule(int segments = 16, int ringsPerCap = 5);
MeshData makeMesh(MeshKind kind);

} // namespace eng
