#include "engine/nav/navmesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/det_math.h"

namespace eng {

namespace {

// Positive when c lies to the left of a->b in the (x, z) plane.
float cross2(Vec3 a, Vec3 b, Vec3 c) {
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}
float distXZ(Vec3 a, Vec3 b) {
    return dmath::hypot(b.x - a.x, b.z - a.z);
}

// Point of segment a-b nearest to p in xz, with the height taken along the segment.
Vec3 closestOnSegmentXZ(Vec3 a, Vec3 b, Vec3 p) {
    float ex = b.x - a.x, ez = b.z - a.z;
    float len2 = ex * ex + ez * ez;
    float t = len2 > 0 ? ((p.x - a.x) * ex + (p.z - a.z) * ez) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

std::atomic<std::uint64_t> nextSerial{1};

struct Segment {
    Vec3 a, b;
};

} // namespace

struct NavMeshBuilder {
    struct EdgeLink {
        int edge;
        float t0, t1; // part of the edge the portal covers, 0..1 from the edge's first corner
        NavLink link;
    };

    static std::string fail(std::size_t index, const std::string& what) {
        return "navigation polygon " + std::to_string(index) + ": " + what;
    }

    static NavMeshBuild run(std::span<const NavPolygon> input, const NavBuildSettings& settings) {
        NavMeshBuild out;
        if (!(settings.weldDistance > 0) || !std::isfinite(settings.weldDistance)) {
            out.error = "navigation mesh: weld distance must be a positive number";
            return out;
        }
        if (!(settings.stepHeight >= 0) || !std::isfinite(settings.stepHeight)) {
            out.error = "navigation mesh: step height must be a number of zero or more";
            return out;
        }
        const float tol = settings.weldDistance;
        NavMesh m;
        m.tolerance_ = tol;

        // Weld corners through a hash of tolerance-sized cells; the lowest matching vertex wins so the
        // result does not depend on hash order. Open addressing on the cell key, each cell's vertices
        // chained through `nextInCell`: no allocation per cell.
        std::size_t pointCount = 0;
        for (const NavPolygon& src : input)
            pointCount += src.points.size();
        std::size_t slots = 16;
        while (slots < 2 * pointCount)
            slots *= 2;
        struct Slot {
            std::uint64_t key = 0;
            int first = -1; // -1: empty
        };
        std::vector<Slot> table(slots);
        std::vector<int> nextInCell;
        nextInCell.reserve(pointCount);
        m.verts_.reserve(pointCount);
        auto key = [](long long cx, long long cz) {
            return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cz) & 0xffffffffull);
        };
        auto slotOf = [&](std::uint64_t k) -> Slot& {
            std::size_t i = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ull) >> 20) & (slots - 1);
            while (table[i].first >= 0 && table[i].key != k)
                i = (i + 1) & (slots - 1);
            return table[i];
        };
        // Cells twice the weld distance wide: everything within reach of a point lies in the (at most)
        // 2 x 2 cells its reach overlaps.
        const float weldCell = 2 * tol;
        auto cellOf = [&](float v) { return static_cast<long long>(std::floor(v / weldCell)); };
        auto weldPoint = [&](Vec3 p) {
            const long long cx = cellOf(p.x), cz = cellOf(p.z);
            const long long x0 = cellOf(p.x - tol), x1 = cellOf(p.x + tol);
            const long long z0 = cellOf(p.z - tol), z1 = cellOf(p.z + tol);
            int found = -1;
            for (long long x = x0; x <= x1; ++x)
                for (long long z = z0; z <= z1; ++z) {
                    for (int v = slotOf(key(x, z)).first; v >= 0; v = nextInCell[v]) {
                        Vec3 q = m.verts_[v];
                        if (distXZ(p, q) <= tol && std::abs(p.y - q.y) <= tol && (found < 0 || v < found))
                            found = v;
                    }
                }
            if (found >= 0) return found;
            int v = static_cast<int>(m.verts_.size());
            m.verts_.push_back(p);
            Slot& slot = slotOf(key(cx, cz));
            slot.key = key(cx, cz);
            nextInCell.push_back(slot.first);
            slot.first = v;
            return v;
        };

        m.polys_.reserve(input.size());
        m.cornerIndex_.reserve(pointCount);
        std::vector<int> ids;
        for (std::size_t pi = 0; pi < input.size(); ++pi) {
            const NavPolygon& src = input[pi];
            if (src.points.size() < 3) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "needs at least 3 corners, has " + std::to_string(src.points.size()));
                return out;
            }
            if (src.area < 0 || src.area >= kNavAreaCount) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "area " + std::to_string(src.area) + " is outside 0..31");
                return out;
            }
            for (std::size_t k = 0; k < src.points.size(); ++k)
                if (!isFinite(src.points[k]) || std::abs(src.points[k].x) > 1e7f ||
                    std::abs(src.points[k].y) > 1e7f || std::abs(src.points[k].z) > 1e7f) {
                    out.badPolygon = static_cast<int>(pi);
                    out.error = fail(pi, "corner " + std::to_string(k) + " is not a usable number");
                    return out;
                }
            ids.clear();
            for (Vec3 p : src.points) {
                int v = weldPoint(p);
                if (ids.empty() || ids.back() != v) ids.push_back(v);
            }
            while (ids.size() > 1 && ids.front() == ids.back())
                ids.pop_back();
            if (ids.size() < 3) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "has fewer than 3 distinct corners");
                return out;
            }
            double area2 = 0;
            for (std::size_t k = 0; k < ids.size(); ++k) {
                Vec3 a = m.verts_[ids[k]], b = m.verts_[ids[(k + 1) % ids.size()]];
                area2 += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
            }
            if (std::abs(area2) <= static_cast<double>(tol) * tol) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "has no area (its corners lie on a line)");
                return out;
            }
            if (area2 < 0) std::reverse(ids.begin(), ids.end());
            // Convex and wound once: every turn to the left (or straight on), turns summing to a full circle.
            double turning = 0;
            const std::size_t n = ids.size();
            for (std::size_t k = 0; k < n; ++k) {
                Vec3 a = m.verts_[ids[(k + n - 1) % n]], b = m.verts_[ids[k]], c = m.verts_[ids[(k + 1) % n]];
                float cr = cross2(a, b, c);
                if (cr < -1e-3f * distXZ(a, b) * distXZ(b, c)) {
                    out.badPolygon = static_cast<int>(pi);
                    out.error = fail(pi, "is not convex at corner " + std::to_string(k));
                    return out;
                }
                double e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - b.x, e2z = c.z - b.z;
                turning += dmath::atan2(e1x * e2z - e1z * e2x, e1x * e2x + e1z * e2z);
            }
            if (std::abs(turning - 2 * std::numbers::pi) > 0.1) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "crosses itself");
                return out;
            }
            NavMesh::Poly poly;
            poly.firstCorner = static_cast<int>(m.cornerIndex_.size());
            poly.cornerCount = static_cast<int>(n);
            poly.area = src.area;
            m.cornerIndex_.insert(m.cornerIndex_.end(), ids.begin(), ids.end());
            poly.bmin = poly.bmax = m.verts_[ids[0]];
            Vec3 sum{0, 0, 0};
            for (int id : ids) {
                poly.bmin = glm::min(poly.bmin, m.verts_[id]);
                poly.bmax = glm::max(poly.bmax, m.verts_[id]);
                sum += m.verts_[id];
            }
            poly.centre = sum / static_cast<float>(n);
            m.polys_.push_back(poly);
        }

        if (!m.polys_.empty()) {
            m.boundsMin_ = m.polys_[0].bmin;
            m.boundsMax_ = m.polys_[0].bmax;
            for (const auto& p : m.polys_) {
                m.boundsMin_ = glm::min(m.boundsMin_, p.bmin);
                m.boundsMax_ = glm::max(m.boundsMax_, p.bmax);
            }
            m.buildGrid(tol);
            joinEdges(m, settings);
        }
        m.serial_ = nextSerial.fetch_add(1);
        out.mesh = std::move(m);
        return out;
    }

    static void joinEdges(NavMesh& m, const NavBuildSettings& settings) {
        const float tol = settings.weldDistance;
        const int n = m.polygonCount();

        // Every polygon's edges with their direction and length, worked out once.
        struct Edge {
            Vec3 a, b;
            float ex, ez, len;
            Vec3 lo, hi; // bounds, widened by the weld distance
        };
        std::vector<Edge> edges(m.cornerIndex_.size());
        for (const auto& P : m.polys_)
            for (int i = 0; i < P.cornerCount; ++i) {
                Vec3 a = m.corner(P, i), b = m.corner(P, (i + 1) % P.cornerCount);
                float ex = b.x - a.x, ez = b.z - a.z;
                edges[P.firstCorner + i] = {a, b, ex, ez, std::sqrt(ex * ex + ez * ez), glm::min(a, b) - Vec3(tol),
                                            glm::max(a, b) + Vec3(tol)};
            }

        struct Found {
            int poly;
            EdgeLink e;
        };
        std::vector<Found> found;
        found.reserve(static_cast<std::size_t>(n) * 4);
        std::vector<int> stamp(n, -1);
        std::vector<int> candidates;

        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            candidates.clear();
            int x0 = m.cellX(P.bmin.x - tol), x1 = m.cellX(P.bmax.x + tol);
            int z0 = m.cellZ(P.bmin.z - tol), z1 = m.cellZ(P.bmax.z + tol);
            for (int cz = z0; cz <= z1; ++cz)
                for (int cx = x0; cx <= x1; ++cx)
                    for (int q : m.cell(cx, cz))
                        if (q > p && stamp[q] != p) {
                            stamp[q] = p;
                            candidates.push_back(q);
                        }
            std::sort(candidates.begin(), candidates.end());
            for (int q : candidates) {
                const auto& Q = m.polys_[q];
                if (P.bmin.x > Q.bmax.x + tol || Q.bmin.x > P.bmax.x + tol || P.bmin.z > Q.bmax.z + tol ||
                    Q.bmin.z > P.bmax.z + tol)
                    continue;
                for (int i = 0; i < P.cornerCount; ++i) {
                    const Edge& E = edges[P.firstCorner + i];
                    if (E.len <= tol) continue;
                    const Vec3 a = E.a, b = E.b;
                    const float ex = E.ex, ez = E.ez, len = E.len;
                    for (int j = 0; j < Q.cornerCount; ++j) {
                        const Edge& F = edges[Q.firstCorner + j];
                        const float fx = F.ex, fz = F.ez, qlen = F.len;
                        // Facing edges run opposite ways along one line.
                        if (ex * fx + ez * fz >= 0 || qlen <= tol) continue;
                        const Vec3 c = F.a, d = F.b;
                        if (std::max(c.x, d.x) < E.lo.x || std::min(c.x, d.x) > E.hi.x ||
                            std::max(c.z, d.z) < E.lo.z || std::min(c.z, d.z) > E.hi.z)
                            continue;
                        if (std::abs(cross2(a, b, c)) > tol * len || std::abs(cross2(a, b, d)) > tol * len)
                            continue;
                        float tc = ((c.x - a.x) * ex + (c.z - a.z) * ez) / (len * len);
                        float td = ((d.x - a.x) * ex + (d.z - a.z) * ez) / (len * len);
                        float lo = std::max(0.0f, std::min(tc, td)), hi = std::min(1.0f, std::max(tc, td));
                        if ((hi - lo) * len <= tol) continue;
                        Vec3 p0 = a + (b - a) * lo, p1 = a + (b - a) * hi;
                        auto paramOnQ = [&](Vec3 v) {
                            return std::clamp(((v.x - c.x) * fx + (v.z - c.z) * fz) / (qlen * qlen), 0.0f,
                                              1.0f);
                        };
                        float s0 = paramOnQ(p0), s1 = paramOnQ(p1);
                        float y0 = c.y + (d.y - c.y) * s0, y1 = c.y + (d.y - c.y) * s1;
                        if (std::abs(p0.y - y0) > settings.stepHeight ||
                            std::abs(p1.y - y1) > settings.stepHeight)
                            continue;
                        EdgeLink pq{i, lo, hi, {}};
                        pq.link.neighbour = q;
                        pq.link.left = p1;
                        pq.link.right = p0;
                        EdgeLink qp{j, std::min(s0, s1), std::max(s0, s1), {}};
                        qp.link.neighbour = p;
                        qp.link.left = Vec3(p0.x, y0, p0.z);
                        qp.link.right = Vec3(p1.x, y1, p1.z);
                        found.push_back({p, pq});
                        found.push_back({q, qp});
                    }
                }
            }
        }

        // Each polygon's links in edge order, along each edge from its first corner.
        std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
            if (x.poly != y.poly) return x.poly < y.poly;
            if (x.e.edge != y.e.edge) return x.e.edge < y.e.edge;
            if (x.e.t0 != y.e.t0) return x.e.t0 < y.e.t0;
            return x.e.link.neighbour < y.e.link.neighbour;
        });
        std::vector<int> firstFound(n + 1, 0);
        for (const Found& f : found)
            ++firstFound[f.poly + 1];
        for (int p = 0; p < n; ++p)
            firstFound[p + 1] += firstFound[p];

        // The rim: the parts of every edge that no portal covers.
        std::vector<Segment> rim;
        std::vector<int> firstRim(n + 1, 0);
        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            int k = firstFound[p];
            const int end = firstFound[p + 1];
            for (int i = 0; i < P.cornerCount; ++i) {
                const Edge& E = edges[P.firstCorner + i];
                const Vec3 a = E.a, b = E.b;
                const float len = E.len;
                float covered = 0;
                for (; k < end && found[k].e.edge == i; ++k) {
                    if ((found[k].e.t0 - covered) * len > tol)
                        rim.push_back({a + (b - a) * covered, a + (b - a) * found[k].e.t0});
                    covered = std::max(covered, found[k].e.t1);
                }
                if ((1 - covered) * len > tol) rim.push_back({a + (b - a) * covered, b});
            }
            firstRim[p + 1] = static_cast<int>(rim.size());
        }
        auto onRim = [&](Vec3 v) {
            int cx = m.cellX(v.x), cz = m.cellZ(v.z);
            for (int q : m.cell(cx, cz))
                for (int r = firstRim[q]; r < firstRim[q + 1]; ++r)
                {
                    const Segment& g = rim[r];
                    if (v.x < std::min(g.a.x, g.b.x) - 2 * tol || v.x > std::max(g.a.x, g.b.x) + 2 * tol ||
                        v.z < std::min(g.a.z, g.b.z) - 2 * tol || v.z > std::max(g.a.z, g.b.z) + 2 * tol)
                        continue;
                    Vec3 c = closestOnSegmentXZ(g.a, g.b, v);
                    float dx = c.x - v.x, dz = c.z - v.z;
                    if (dx * dx + dz * dz <= 4 * tol * tol) return true;
                }
            return false;
        };
        m.links_.reserve(found.size());
        for (int p = 0; p < n; ++p) {
            m.polys_[p].firstLink = firstFound[p];
            m.polys_[p].linkCount = firstFound[p + 1] - firstFound[p];
            for (int k = firstFound[p]; k < firstFound[p + 1]; ++k) {
                NavLink link = found[k].e.link;
                link.leftOnBoundary = onRim(link.left);
                link.rightOnBoundary = onRim(link.right);
                m.links_.push_back(link);
            }
        }
    }
};

NavMeshBuild NavMesh::build(std::span<const NavPolygon> polygons, const NavBuildSettings& settings) {
    return NavMeshBuilder::run(polygons, settings);
}

void NavMesh::buildGrid(float margin) {
    const int n = polygonCount();
    float wx = std::max(boundsMax_.x - boundsMin_.x, 1e-3f);
    float wz = std::max(boundsMax_.z - boundsMin_.z, 1e-3f);
    cellSize_ = std::max(0.5f * std::sqrt(wx * wz / static_cast<float>(n)), 1e-3f);
    constexpr int kMaxCells = 1024;
    cellSize_ = std::max({cellSize_, wx / (kMaxCells - 2), wz / (kMaxCells - 2)});
    gridX0_ = boundsMin_.x - margin;
    gridZ0_ = boundsMin_.z - margin;
    gridW_ = static_cast<int>(std::floor((wx + 2 * margin) / cellSize_)) + 1;
    gridH_ = static_cast<int>(std::floor((wz + 2 * margin) / cellSize_)) + 1;
    cellStart_.assign(static_cast<std::size_t>(gridW_) * gridH_ + 1, 0);
    auto forCells = [&](const Poly& p, auto&& f) {
        int x0 = cellX(p.bmin.x - margin), x1 = cellX(p.bmax.x + margin);
        int z0 = cellZ(p.bmin.z - margin), z1 = cellZ(p.bmax.z + margin);
        for (int cz = z0; cz <= z1; ++cz)
            for (int cx = x0; cx <= x1; ++cx)
                f(cz * gridW_ + cx);
    };
    for (const Poly& p : polys_)
        forCells(p, [&](int c) { ++cellStart_[c + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellPolys_.assign(cellStart_.back(), 0);
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < n; ++i)
        forCells(polys_[i], [&](int c) { cellPolys_[fill[c]++] = i; });
}

int NavMesh::cellX(float x) const {
    float c = std::floor((x - gridX0_) / cellSize_);
    return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(gridW_ - 1)));
}

int NavMesh::cellZ(float z) const {
    float c = std::floor((z - gridZ0_) / cellSize_);
    return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(gridH_ - 1)));
}

std::span<const int> NavMesh::cell(int cx, int cz) const {
    int c = cz * gridW_ + cx;
    return {cellPolys_.data() + cellStart_[c], static_cast<std::size_t>(cellStart_[c + 1] - cellStart_[c])};
}

std::vector<Vec3> NavMesh::corners(int polygon) const {
    const Poly& p = polys_[polygon];
    std::vector<Vec3> out;
    out.reserve(p.cornerCount);
    for (int i = 0; i < p.cornerCount; ++i)
        out.push_back(corner(p, i));
    return out;
}

std::span<const NavLink> NavMesh::links(int polygon) const {
    const Poly& p = polys_[polygon];
    return {links_.data() + p.firstLink, static_cast<std::size_t>(p.linkCount)};
}

float NavMesh::boundsDistanceSq(const Poly& p, Vec3 q) const {
    float dx = std::max(std::max(p.bmin.x - q.x, q.x - p.bmax.x), 0.0f);
    float dy = std::max(std::max(p.bmin.y - q.y, q.y - p.bmax.y), 0.0f);
    float dz = std::max(std::max(p.bmin.z - q.z, q.z - p.bmax.z), 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

bool NavMesh::containsXZ(int polygon, Vec3 q) const {
    const Poly& p = polys_[polygon];
    for (int i = 0; i < p.cornerCount; ++i) {
        Vec3 a = corner(p, i), b = corner(p, (i + 1) % p.cornerCount);
        if (cross2(a, b, q) < -tolerance_ * distXZ(a, b)) return false;
    }
    return true;
}

float NavMesh::heightAt(int polygon, Vec3 q) const {
    const Poly& p = polys_[polygon];
    // Most road pieces lie flat.
    if (p.bmin.y == p.bmax.y) return p.bmin.y;
    Vec3 a = corner(p, 0);
    for (int i = 1; i + 1 < p.cornerCount; ++i) {
        Vec3 b = corner(p, i), c = corner(p, i + 1);
        float area = cross2(a, b, c);
        if (area <= 0) continue;
        float wa = cross2(b, c, q) / area, wb = cross2(c, a, q) / area, wc = cross2(a, b, q) / area;
        if (wa >= -1e-4f && wb >= -1e-4f && wc >= -1e-4f) return wa * a.y + wb * b.y + wc * c.y;
    }
    // Outside (within the rim tolerance): the height of the nearest rim point.
    Vec3 best = a;
    float bestD = std::numeric_limits<float>::infinity();
    for (int i = 0; i < p.cornerCount; ++i) {
        Vec3 r = closestOnSegmentXZ(corner(p, i), corner(p, (i + 1) % p.cornerCount), q);
        float d = distXZ(r, q);
        if (d < bestD) bestD = d, best = r;
    }
    return best.y;
}

Vec3 NavMesh::closestPoint(int polygon, Vec3 q) const {
    const Poly& p = polys_[polygon];
    bool inside = true;
    for (int i = 0; i < p.cornerCount && inside; ++i)
        if (cross2(corner(p, i), corner(p, (i + 1) % p.cornerCount), q) < 0) inside = false;
    if (inside) return Vec3(q.x, heightAt(polygon, q), q.z);
    Vec3 best = corner(p, 0);
    float bestD = std::numeric_limits<float>::infinity();
    for (int i = 0; i < p.cornerCount; ++i) {
        Vec3 r = closestOnSegmentXZ(corner(p, i), corner(p, (i + 1) % p.cornerCount), q);
        float dx = r.x - q.x, dz = r.z - q.z;
        float d = dx * dx + dz * dz;
        if (d < bestD) bestD = d, best = r;
    }
    return best;
}

std::optional<NavHit> NavMesh::samplePosition(Vec3 p, float maxDistance, std::uint32_t areaMask) const {
    if (empty() || !isFinite(p) || !(maxDistance >= 0) || areaMask == 0) return std::nullopt;
    const float maxSq = maxDistance * maxDistance;
    float bestSq = std::numeric_limits<float>::infinity();
    int bestPoly = -1;
    Vec3 bestPoint{0, 0, 0};
    const int cx = cellX(p.x), cz = cellZ(p.z);
    const int rings = std::max(gridW_, gridH_);
    for (int r = 0; r <= rings; ++r) {
        if (r > 0) {
            // Every cell of ring r lies outside the square of the rings before it; p's distance to that
            // square's rim bounds how close anything further out can be.
            float lox = gridX0_ + (cx - r + 1) * cellSize_, hix = gridX0_ + (cx + r) * cellSize_;
            float loz = gridZ0_ + (cz - r + 1) * cellSize_, hiz = gridZ0_ + (cz + r) * cellSize_;
            float bound = std::max(0.0f, std::min({p.x - lox, hix - p.x, p.z - loz, hiz - p.z}));
            if (bound * bound > std::min(bestSq, maxSq)) break;
            if (cx - r < 0 && cz - r < 0 && cx + r >= gridW_ && cz + r >= gridH_) break;
        }
        auto visit = [&](int x, int z) {
            if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return;
            for (int i : cell(x, z)) {
                const Poly& poly = polys_[i];
                if (!(areaMask & navAreaBit(poly.area))) continue;
                if (boundsDistanceSq(poly, p) > std::min(bestSq, maxSq)) continue;
                Vec3 q = closestPoint(i, p);
                Vec3 d = q - p;
                float dsq = glm::dot(d, d);
                if (dsq > maxSq) continue;
                if (dsq < bestSq || (dsq == bestSq && i < bestPoly)) {
                    bestSq = dsq;
                    bestPoly = i;
                    bestPoint = q;
                }
            }
        };
        if (r == 0) {
            visit(cx, cz);
            continue;
        }
        for (int x = cx - r; x <= cx + r; ++x) {
            visit(x, cz - r);
            visit(x, cz + r);
        }
        for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
            visit(cx - r, z);
            visit(cx + r, z);
        }
    }
    if (bestPoly < 0) return std::nullopt;
    return NavHit{bestPoint, std::sqrt(bestSq), bestPoly};
}

int NavMesh::locate(Vec3 p, int hint, std::uint32_t areaMask) const {
    if (empty() || !isFinite(p)) return -1;
    int best = -1;
    float bestDy = std::numeric_limits<float>::infinity();
    auto consider = [&](int i) {
        if (!(areaMask & navAreaBit(polys_[i].area))) return;
        if (p.x < polys_[i].bmin.x - tolerance_ || p.x > polys_[i].bmax.x + tolerance_ ||
            p.z < polys_[i].bmin.z - tolerance_ || p.z > polys_[i].bmax.z + tolerance_)
            return;
        if (!containsXZ(i, p)) return;
        float dy = std::abs(heightAt(i, p) - p.y);
        if (dy < bestDy || (dy == bestDy && i < best)) bestDy = dy, best = i;
    };
    if (hint >= 0 && hint < polygonCount()) {
        consider(hint);
        // Walking agents are nearly always still on their polygon or just across one edge.
        if (best == hint && bestDy <= 0.5f) return best;
        for (const NavLink& l : links(hint))
            consider(l.neighbour);
        if (best >= 0 && bestDy <= 0.5f) return best;
    }
    for (int i : cell(cellX(p.x), cellZ(p.z)))
        consider(i);
    return best;
}

} // namespace eng
