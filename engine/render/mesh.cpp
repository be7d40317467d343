/*
 * Shapes are built by emitting vertices and triangle indices into a MeshData: flat faces through
 * addQuad and addCap, spheres and capsules through latheRings. Vertices are repeated where normals
 * differ or a ring closes, so there are more of them than distinct points. Built shapes can then
 * be merged with append, which shifts the indices and carries normals, colours and winding through
 * the transform.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/det_math.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Indexed by the value of MeshKind, so the order must follow the enum; toString and parseMeshKind
// both rely on it.
const char* const kKindNames[kMeshKindCount] = {"Box", "Cylinder", "Sphere", "Capsule", "Plane", "Cone"};

// u and v are full edge vectors and must satisfy u x v = n: the first triangle gives cross(u, u +
// v) = cross(u, v), so swapping them would turn the face inwards.
void addQuad(MeshData& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({centre + (-u - v) * 0.5f, n, {}});
    m.vertices.push_back({centre + (u - v) * 0.5f, n, {}});
    m.vertices.push_back({centre + (u + v) * 0.5f, n, {}});
    m.vertices.push_back({centre + (-u + v) * 0.5f, n, {}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A disc at height y facing up or down.
void addCap(MeshData& m, float y, bool up, int segments) {
    Vec3 n = up ? kUp : kDown;
    auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n, {}});
    // Runs to segments inclusive, so the last rim vertex repeats the first and the triangle loop
    // needs no wrap-around: 16 segments give 1 + 17 vertices and 16 triangles.
    for (int i = 0; i <= segments; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        m.vertices.push_back({{0.5f * dmath::cos(t), y, 0.5f * dmath::sin(t)}, n, {}});
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i), b = a + 1;
        // With the angle growing from x towards z, the order centre, b, a faces +y; the downward
        // cap needs the opposite.
        if (up)
            m.indices.insert(m.indices.end(), {centre, b, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

// Rings of latitude, each given by its polar angle and a vertical offset, stitched into a closed
// round body (sphere or capsule). The first and last rings are the poles.
MeshData latheRings(const std::vector<std::pair<float, float>>& rings, int segments) {
    MeshData m;
    const int columns = segments + 1;
    for (auto [phi, offset] : rings) {
        for (int i = 0; i <= segments; ++i) {
            float theta = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vec3 n{dmath::sin(phi) * dmath::cos(theta), dmath::cos(phi), dmath::sin(phi) * dmath::sin(theta)};
            m.vertices.push_back({n * 0.5f + Vec3(0, offset, 0), glm::normalize(n), {}});
        }
    }
    const int last = static_cast<int>(rings.size()) - 2;
    for (int r = 0; r <= last; ++r) {
        for (int i = 0; i < segments; ++i) {
            auto upper = static_cast<std::uint32_t>(r * columns + i);
            auto lower = static_cast<std::uint32_t>((r + 1) * columns + i);
            // At a pole all columns coincide, so one triangle of each quad there would have no
            // area and is left out. 16 segments and 10 bands give 2 * 16 * 10 - 2 * 16 = 288
            // triangles.
            if (r != 0) m.indices.insert(m.indices.end(), {upper, upper + 1, lower});
            if (r != last) m.indices.insert(m.indices.end(), {upper + 1, lower + 1, lower});
        }
    }
    return m;
}

} // namespace

const char* toString(MeshKind kind) {
    int i = static_cast<int>(kind);
    return i >= 0 && i < kMeshKindCount ? kKindNames[i] : "?";
}

// Leaves `out` untouched when no name matches.
bool parseMeshKind(std::string_view name, MeshKind& out) {
    for (int i = 0; i < kMeshKindCount; ++i) {
        if (name == kKindNames[i]) {
            out = static_cast<MeshKind>(i);
            return true;
        }
    }
    return false;
}

void MeshData::append(const MeshData& other, const Mat4& transform, Color32 tint) {
    // Taken before any vertex is added: it is the shift that makes the other mesh's indices point
    // at its copied vertices.
    auto base = static_cast<std::uint32_t>(vertices.size());
    glm::mat3 linear(transform);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns the direction (1, 1, 0) into (0.5, 1, 0), as the flatter slope needs. The plain matrix
    // would tilt it the other way.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    Color t = toColor(tint);
    for (const MeshVertex& v : other.vertices) {
        Color c = toColor(v.color);
        Color32 mixed = toColor32({c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a});
        vertices.push_back(
            {Vec3(transform * Vec4(v.position, 1)), normalizeOrZero(normalMatrix * v.normal), mixed});
    }
    // A mirroring transform turns the triangles inside out; swap two corners to keep them facing out.
    bool mirrored = glm::determinant(linear) < 0;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        std::uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base,
                      c = other.indices[i + 2] + base;
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
}

void MeshData::setColor(Color32 color) {
    for (MeshVertex& v : vertices)
        v.color = color;
}

Vec3 MeshData::boundsMin() const {
    // An empty mesh gives the origin instead of the huge start value.
    if (vertices.empty()) return Vec3(0);
    Vec3 r(std::numeric_limits<float>::max());
    for (const MeshVertex& v : vertices)
        r = glm::min(r, v.position);
    return r;
}

Vec3 MeshData::boundsMax() const {
    if (vertices.empty()) return Vec3(0);
    // lowest(), not min(): the latter is the smallest positive float and would miss bounds below
    // zero.
    Vec3 r(std::numeric_limits<float>::lowest());
    for (const MeshVertex& v : vertices)
        r = glm::max(r, v.position);
    return r;
}

MeshData makeBox() {
    MeshData m;
    // For each face: u x v = n.
    addQuad(m, kRight * 0.5f, kUp, kForward, kRight);
    addQuad(m, kLeft * 0.5f, kForward, kUp, kLeft);
    addQuad(m, kUp * 0.5f, kForward, kRight, kUp);
    addQuad(m, kDown * 0.5f, kRight, kForward, kDown);
    addQuad(m, kForward * 0.5f, kRight, kUp, kForward);
    addQuad(m, kBack * 0.5f, kUp, kRight, kBack);
    return m;
}

MeshData makePlane() {
    MeshData m;
    addQuad(m, kZero3, kForward, kRight, kUp);
    return m;
}

MeshData makeCylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    for (int i = 0; i <= segments; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n{dmath::cos(t), 0, dmath::sin(t)};
        m.vertices.push_back({n * 0.5f + Vec3(0, -0.5f, 0), n, {}});
        m.vertices.push_back({n * 0.5f + Vec3(0, 0.5f, 0), n, {}});
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices alternate bottom and top, so segment 2 uses 4, 5, 6 and 7.
        auto b0 = static_cast<std::uint32_t>(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m.indices.insert(m.indices.end(), {b0, t0, b1, b1, t0, t1});
    }
    addCap(m, 0.5f, true, segments);
    addCap(m, -0.5f, false, segments);
    return m;
}

MeshData makeCone(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    // Radius 0.5 over height 1: the side normal leans up by atan(0.5).
    for (int i = 0; i < segments; ++i) {
        float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        float tm = (t0 + t1) * 0.5f;
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        auto sideNormal = [](float t) { return glm::normalize(Vec3(dmath::cos(t), 0.5f, dmath::sin(t))); };
        m.vertices.push_back({{0.5f * dmath::cos(t0), -0.5f, 0.5f * dmath::sin(t0)}, sideNormal(t0), {}});
        // The tip is repeated per segment with the normal of the segment's middle, as one shared
        // tip could hold only one direction.
        m.vertices.push_back({{0, 0.5f, 0}, sideNormal(tm), {}});
        m.vertices.push_back({{0.5f * dmath::cos(t1), -0.5f, 0.5f * dmath::sin(t1)}, sideNormal(t1), {}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    addCap(m, -0.5f, false, segments);
    return m;
}

MeshData makeSphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<std::pair<float, float>> lat;
    for (int r = 0; r <= rings; ++r)
        lat.emplace_back(kPi * static_cast<float>(r) / static_cast<float>(rings), 0.0f);
    return latheRings(lat, segments);
}

MeshData makeCapsule(int segments, int ringsPerCap) {
    segments = std::max(segments, 3);
    ringsPerCap = std::max(ringsPerCap, 1);
    std::vector<std::pair<float, float>> lat;
    for (int r = 0; r <= ringsPerCap; ++r)
        lat.emplace_back(0.5f * kPi * static_cast<float>(r) / static_cast<float>(ringsPerCap), 0.5f);
    // The equator appears twice, at +0.5 and again at -0.5; the band between those two rings is
    // the straight side. With 5 rings per cap this gives 12 rings and heights from -1 to 1.
    for (int r = 0; r <= ringsPerCap; ++r)
        lat.emplace_back(0.5f * kPi * (1.0f + static_cast<float>(r) / static_cast<float>(ringsPerCap)),
                         -0.5f);
    return latheRings(lat, segments);
}

MeshData makeMesh(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box:
        return makeBox();
    case MeshKind::Cylinder:
        return makeCylinder();
    case MeshKind::Sphere:
        return makeSphere();
    case MeshKind::Capsule:
        return makeCapsule();
    case MeshKind::Plane:
        return makePlane();
    case MeshKind::Cone:
        return makeCone();
    }
    // Reached only for a value outside the enum.
    return makeBox();
}

} // namespace eng
