/*
 * Builds a searchable mesh from loose convex polygons and answers point queries on it. A build
 * welds nearby corners, checks and orients each polygon, files the polygons in a uniform grid and
 * then looks for edges that meet; edge parts without a neighbour form the rim, which tells which
 * portal ends lie on the boundary. The grid must stand before the edges are joined, since the
 * neighbour search reads its cells. Queries start from the same grid, judge position mainly in xz
 * and take the height from the polygon's surface.
 */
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
    // Divided by the length of a-b this is c's signed distance from the line, which the tolerance
    // tests below build on.
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}
float distXZ(Vec3 a, Vec3 b) {
    return dmath::hypot(b.x - a.x, b.z - a.z);
}

// Point of segment a-b nearest to p in xz, with the height taken along the segment.
Vec3 closestOnSegmentXZ(Vec3 a, Vec3 b, Vec3 p) {
    float ex = b.x - a.x, ez = b.z - a.z;
    float len2 = ex * ex + ez * ez;
    // A segment of no length has no direction to project on, so t is 0 and the result is a.
    float t = len2 > 0 ? ((p.x - a.x) * ex + (p.z - a.z) * ez) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

// floor() for the cell numbers, without the library call.
long long floorToInt(float v) {
    const long long i = static_cast<long long>(v);
    // The cast cuts towards zero, so negative fractions need one less: -0.3 becomes 0, which is
    // greater than -0.3, giving -1, while -2.0 stays -2.
    return i - (static_cast<float>(i) > v);
}

// Starts at 1, so the 0 that agents and queries begin with matches no built mesh. Being atomic, it
// hands out distinct numbers to builds on different threads.
std::atomic<std::uint64_t> nextSerial{1};

struct Segment {
    Vec3 a, b;
};

} // namespace

// Holds no state of its own: run() welds and checks the input and joinEdges() links the result,
// both writing straight into the mesh's fields.
struct NavMeshBuilder {
    // A portal together with its place on the owner's edge. Edge and range serve to sort the links
    // and to find uncovered edge parts; only the link itself goes into the mesh.
    struct EdgeLink {
        int edge;
        float t0, t1; // part of the edge the portal covers, 0..1 from the edge's first corner
        NavLink link;
    };
    // One side of a joint and the polygon it belongs to. Every joint is entered twice, once for
    // each polygon.
    struct Found {
        int poly;
        EdgeLink e;
    };

    // The working lists of a build, kept from one build to the next on the same thread: handing them
    // back and asking again costs a build more than its own work (the pages come back empty).
    struct Scratch {
        std::vector<std::uint32_t> slotKey;
        std::vector<int> slotFirst, nextInCell, ids;
        std::vector<int> owner, from, to, table, stamp, candidates, firstFound, order, fill;
        std::vector<float> edgeLen;
        std::vector<char> shared, paired;
        std::vector<Found> found;
        std::vector<Segment> rim;
        std::vector<int> rimStart, rimInCell;
    };
    // The lists still hold the last build's contents, so each one has to be cleared, assigned or
    // fully overwritten before it is read. Two builds on one thread must not overlap.
    static Scratch& scratch() {
        thread_local Scratch s;
        return s;
    }

    // NavWorld::rebuild() cuts the message after its first ": ", so the prefix must not contain
    // another one.
    static std::string fail(std::size_t index, const std::string& what) {
        return "navigation polygon " + std::to_string(index) + ": " + what;
    }

    // Stops at the first bad polygon, with its index and the reason in the result and the mesh
    // left unset. Empty input is no error: it yields an empty mesh with a serial of its own.
    static NavMeshBuild run(std::span<const NavPolygon> input, const NavBuildSettings& settings) {
        NavMeshBuild out;
        // The negated comparison is also true for NaN, which a plain "<= 0" would let through.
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
        int slotBits = 4;
        // The table is a power of two with at least half as many slots again as there are points:
        // 100 points ask for 150 and get 256, with slotBits 8. As cells cannot outnumber points,
        // an empty slot remains and probing ends.
        while (slots < pointCount + pointCount / 2)
            slots *= 2, ++slotBits;
        // Per slot: a cell's key and its newest vertex (-1: empty slot). Keys are folded to 32 bits:
        // cells that fold alike share a chain, which costs a distance test and nothing else.
        Scratch& work = scratch();
        std::vector<std::uint32_t>& slotKey = work.slotKey;
        std::vector<int>& slotFirst = work.slotFirst;
        std::vector<int>& nextInCell = work.nextInCell;
        slotKey.assign(slots, 0);
        slotFirst.assign(slots, -1);
        nextInCell.clear();
        nextInCell.reserve(pointCount);
        // Unsigned arithmetic makes negative cell numbers wrap in a defined way. The upper half is
        // kept because multiplication carries the mixing upwards.
        auto key = [](long long cx, long long cz) {
            const std::uint64_t k = static_cast<std::uint64_t>(cx) * 0x9e3779b97f4a7c15ull ^
                                    static_cast<std::uint64_t>(cz) * 0xc2b2ae3d27d4eb4full;
            return static_cast<std::uint32_t>(k >> 32);
        };
        // Returns the key's slot, or the empty slot where it belongs, so lookups and inserts share
        // it. The mask turns the index round at the table's end, which needs a power of two.
        auto slotOf = [&](std::uint32_t k) {
            std::size_t i = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ull) >> (64 - slotBits));
            while (slotFirst[i] >= 0 && slotKey[i] != k)
                i = (i + 1) & (slots - 1);
            return i;
        };
        // Cells twice the weld distance wide: everything within reach of a point lies in the (at most)
        // 2 x 2 cells its reach overlaps.
        const float weldCell = 2 * tol;
        // A multiplication, not a division: any mapping that keeps order finds every corner in reach.
        const float perCell = 1 / weldCell;
        auto cellOf = [&](float v) { return floorToInt(v * perCell); };
        auto weldPoint = [&](Vec3 p) {
            const long long cx = cellOf(p.x), cz = cellOf(p.z);
            // Authored polygons mostly share corners exactly. A vertex at p itself is the answer: any
            // older one within reach of p would have taken p's place when that vertex was made.
            for (int v = slotFirst[slotOf(key(cx, cz))]; v >= 0; v = nextInCell[v])
                if (m.verts_[v] == p) return v;
            const long long x0 = cellOf(p.x - tol), x1 = cellOf(p.x + tol);
            const long long z0 = cellOf(p.z - tol), z1 = cellOf(p.z + tol);
            int found = -1;
            for (long long x = x0; x <= x1; ++x)
                for (long long z = z0; z <= z1; ++z) {
                    for (int v = slotFirst[slotOf(key(x, z))]; v >= 0; v = nextInCell[v]) {
                        Vec3 q = m.verts_[v];
                        // Chains run from newest to oldest, so the search goes on after a match to
                        // find the lowest index. Height is tested apart from xz, which keeps the
                        // corners of a bridge separate from those of the road below.
                        if (distXZ(p, q) <= tol && std::abs(p.y - q.y) <= tol && (found < 0 || v < found))
                            found = v;
                    }
                }
            if (found >= 0) return found;
            int v = static_cast<int>(m.verts_.size());
            m.verts_.push_back(p);
            // The slot is looked up again because the loops above probed other cells. nextInCell
            // grows in step with the vertices, so both share one index.
            const std::size_t slot = slotOf(key(cx, cz));
            slotKey[slot] = key(cx, cz);
            nextInCell.push_back(slotFirst[slot]);
            slotFirst[slot] = v;
            return v;
        };

        m.polys_.reserve(input.size());
        m.cornerIndex_.reserve(pointCount);
        m.verts_.reserve(pointCount);
        std::vector<int>& ids = work.ids;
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
            // Has to come before the welding: a NaN or a huge value cannot be converted to a cell
            // number.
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
                // Neighbouring corners that weld to the same vertex would leave an edge of no
                // length, so the repeat is dropped.
                if (ids.empty() || ids.back() != v) ids.push_back(v);
            }
            // The list is a ring, so its last corner may repeat the first, which the loop above
            // cannot see.
            while (ids.size() > 1 && ids.front() == ids.back())
                ids.pop_back();
            if (ids.size() < 3) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "has fewer than 3 distinct corners");
                return out;
            }
            // The cross products add up to twice the signed area: a 10 by 10 square gives 200,
            // negative if wound the other way. Doubles are used because far from the origin large
            // products nearly cancel.
            double area2 = 0;
            for (std::size_t k = 0; k < ids.size(); ++k) {
                Vec3 a = m.verts_[ids[k]], b = m.verts_[ids[k + 1 < ids.size() ? k + 1 : 0]];
                area2 += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
            }
            if (std::abs(area2) <= static_cast<double>(tol) * tol) {
                out.badPolygon = static_cast<int>(pi);
                out.error = fail(pi, "has no area (its corners lie on a line)");
                return out;
            }
            // From here on the inside lies to the left of every edge. The inside tests, the height
            // lookup and the left and right ends of portals all depend on it.
            if (area2 < 0) std::reverse(ids.begin(), ids.end());
            // Convex and wound once: every turn to the left (or straight on), turns summing to a full circle.
            // Up to four turns, each less than a half turn, cannot wind round twice: only past that are
            // the angles added up.
            const std::size_t n = ids.size();
            bool addTurns = n > 4;
            // Neighbouring corners without a division each.
            auto before = [&](std::size_t k) { return k == 0 ? n - 1 : k - 1; };
            auto after = [&](std::size_t k) { return k + 1 == n ? 0 : k + 1; };
            for (std::size_t k = 0; k < n; ++k) {
                Vec3 a = m.verts_[ids[before(k)]], b = m.verts_[ids[k]], c = m.verts_[ids[after(k)]];
                float cr = cross2(a, b, c);
                // cr < -1e-3 |ab| |bc|, without the roots
                const float ab2 = (b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z);
                const float bc2 = (c.x - b.x) * (c.x - b.x) + (c.z - b.z) * (c.z - b.z);
                // Squaring loses the sign, hence the separate cr < 0. The limit is a sine of
                // 0.001, so a right turn of up to about 0.06 degrees passes as straight.
                if (cr < 0 && cr * cr > 1e-6f * ab2 * bc2) {
                    out.badPolygon = static_cast<int>(pi);
                    out.error = fail(pi, "is not convex at corner " + std::to_string(k));
                    return out;
                }
                const float dot = (b.x - a.x) * (c.x - b.x) + (b.z - a.z) * (c.z - b.z);
                // Neither a left turn nor straight on: a tolerated slight right turn or a step
                // back along the same line. The argument from the corner count no longer holds
                // then, so the angles are summed.
                if (!(cr > 0 || (cr == 0 && dot > 0))) addTurns = true;
            }
            if (addTurns) {
                // Each atan2 is the signed turn at one corner. A simple loop adds up to one full
                // circle, while a five-pointed star turns 5 * 144 = 720 degrees and is refused.
                double turning = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    Vec3 a = m.verts_[ids[before(k)]], b = m.verts_[ids[k]], c = m.verts_[ids[after(k)]];
                    double e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - b.x, e2z = c.z - b.z;
                    turning += dmath::atan2(e1x * e2z - e1z * e2x, e1x * e2x + e1z * e2z);
                }
                if (std::abs(turning - 2 * std::numbers::pi) > 0.1) {
                    out.badPolygon = static_cast<int>(pi);
                    out.error = fail(pi, "crosses itself");
                    return out;
                }
            }
            NavMesh::Poly poly;
            // Positions in cornerIndex_ double as edge numbers: edge firstCorner + i runs from
            // corner i to the next one.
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
            // The margin files each polygon under cells up to one weld distance beyond it, so
            // polygons that only nearly touch still share a cell.
            m.buildGrid(tol);
            joinEdges(m, settings, work);
        }
        // An empty mesh gets a new serial as well, so holders of an older one notice the change.
        m.serial_ = nextSerial.fetch_add(1);
        out.mesh = std::move(m);
        return out;
    }

    // Works in four steps: pair whole shared edges through a table, search the grid for the
    // remaining ones, sort the links by polygon, and mark the portal ends that touch the rim. Each
    // joint is found from the polygon with the lower number and recorded for both sides.
    static void joinEdges(NavMesh& m, const NavBuildSettings& settings, Scratch& work) {
        const float tol = settings.weldDistance;
        const int n = m.polygonCount();

        // Every polygon's edges with their direction and length, worked out once.
        // Edge e runs from corner `from[e]` to `to[e]` of polygon `owner[e]`.
        const std::size_t edgeCount = m.cornerIndex_.size();
        std::vector<int>&owner = work.owner, &from = work.from, &to = work.to;
        owner.resize(edgeCount);
        from.resize(edgeCount);
        to.resize(edgeCount);
        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            for (int i = 0; i < P.cornerCount; ++i) {
                const int e = P.firstCorner + i;
                owner[e] = p;
                from[e] = m.cornerIndex_[e];
                to[e] = m.cornerIndex_[P.firstCorner + (i + 1 < P.cornerCount ? i + 1 : 0)];
            }
        }
        struct Edge {
            Vec3 a, b;
            float ex, ez, len;
        };
        std::vector<float>& edgeLen = work.edgeLen;
        edgeLen.resize(edgeCount);
        for (std::size_t e = 0; e < edgeCount; ++e)
            edgeLen[e] = distXZ(m.verts_[from[e]], m.verts_[to[e]]);
        auto edgeAt = [&](int e) {
            const Vec3 a = m.verts_[from[e]], b = m.verts_[to[e]];
            return Edge{a, b, b.x - a.x, b.z - a.z, edgeLen[e]};
        };

        std::vector<Found>& found = work.found;
        found.clear();
        found.reserve(static_cast<std::size_t>(n) * 4);
        // Most neighbours share a whole edge, corner for corner after welding: those pair up through a
        // table of directed edges. An edge used the same way by two polygons (they overlap) is left to
        // the general search below, like every edge not paired here.
        std::size_t slots = 16;
        int slotBits = 4;
        while (slots < 2 * edgeCount)
            slots *= 2, ++slotBits;
        // Each slot holds the first edge with its pair of corners; `shared` marks pairs used twice.
        std::vector<int>& table = work.table;
        std::vector<char>& shared = work.shared;
        table.assign(slots, -1);
        shared.assign(edgeCount, 0);
        // The slot of the edge from u to v, or the empty slot where it would go.
        auto slotOf = [&](int u, int v) -> int& {
            // Both vertex numbers go into one key, u in the upper half, so the edges u to v and v
            // to u get different keys.
            const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(u)) << 32) |
                                    static_cast<std::uint32_t>(v);
            std::size_t i = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ull) >> (64 - slotBits));
            while (table[i] >= 0 && (from[table[i]] != u || to[table[i]] != v))
                i = (i + 1) & (slots - 1);
            return table[i];
        };
        for (int e = 0; e < static_cast<int>(edgeCount); ++e) {
            int& slot = slotOf(from[e], to[e]);
            if (slot >= 0)
                shared[slot] = 1, shared[e] = 1;
            else
                slot = e;
        }
        std::vector<char>& paired = work.paired;
        paired.assign(edgeCount, 0);
        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            for (int i = 0; i < P.cornerCount; ++i) {
                const int e = P.firstCorner + i;
                const Edge E = edgeAt(e);
                // A portal no longer than the weld distance is not worth keeping; the general
                // search applies the same limit.
                if (E.len <= tol) continue;
                // Polygons are wound the same way, so a neighbour runs along the common edge in
                // reverse: for an edge from vertex 3 to 4 the partner runs from 4 to 3.
                const int back = slotOf(to[e], from[e]);
                if (back < 0 || shared[e] || shared[back]) continue;
                const int q = owner[back];
                if (q <= p) continue; // paired from the other side, or a polygon folded on itself
                const int j = back - m.polys_[q].firstCorner;
                EdgeLink pq{i, 0, 1, {}};
                pq.link.neighbour = q;
                // Looking out of p across the edge, its end b is on the left, because the inside
                // lies left of a to b. From q's side the ends change places.
                pq.link.left = E.b;
                pq.link.right = E.a;
                EdgeLink qp{j, 0, 1, {}};
                qp.link.neighbour = p;
                qp.link.left = E.a;
                qp.link.right = E.b;
                found.push_back({p, pq});
                found.push_back({q, qp});
                // No step height test is needed here, since both edges use the very same vertices.
                // The mark keeps the two edges out of the search below.
                paired[e] = paired[back] = 1;
            }
        }

        // Everything else: edges that meet only in part, or whose corners did not weld together.
        std::vector<int>& stamp = work.stamp;
        std::vector<int>& candidates = work.candidates;
        // Holds the last edge that listed each polygon, so one spread over several cells becomes a
        // candidate once per edge, without clearing the list between edges.
        stamp.assign(n, -1);
        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            for (int i = 0; i < P.cornerCount; ++i) {
                const int e = P.firstCorner + i;
                const Edge E = edgeAt(e);
                if (paired[e] || E.len <= tol) continue;
                const Vec3 elo = glm::min(E.a, E.b) - Vec3(tol), ehi = glm::max(E.a, E.b) + Vec3(tol);
                candidates.clear();
                int x0 = m.cellX(elo.x), x1 = m.cellX(ehi.x);
                int z0 = m.cellZ(elo.z), z1 = m.cellZ(ehi.z);
                for (int cz = z0; cz <= z1; ++cz)
                    for (int cx = x0; cx <= x1; ++cx)
                        for (int q : m.cell(cx, cz))
                            if (q > p && stamp[q] != e) {
                                stamp[q] = e;
                                candidates.push_back(q);
                            }
                // Makes the order of the joints follow polygon numbers and not the walk over the
                // cells.
                std::sort(candidates.begin(), candidates.end());
                const Vec3 a = E.a, b = E.b;
                const float ex = E.ex, ez = E.ez, len = E.len;
                for (int q : candidates) {
                    const auto& Q = m.polys_[q];
                    if (elo.x > Q.bmax.x || ehi.x < Q.bmin.x || elo.z > Q.bmax.z || ehi.z < Q.bmin.z)
                        continue;
                    for (int j = 0; j < Q.cornerCount; ++j) {
                        if (paired[Q.firstCorner + j]) continue;
                        const Edge F = edgeAt(Q.firstCorner + j);
                        const float fx = F.ex, fz = F.ez, qlen = F.len;
                        // Facing edges run opposite ways along one line.
                        if (ex * fx + ez * fz >= 0 || qlen <= tol) continue;
                        const Vec3 c = F.a, d = F.b;
                        if (std::max(c.x, d.x) < elo.x || std::min(c.x, d.x) > ehi.x ||
                            std::max(c.z, d.z) < elo.z || std::min(c.z, d.z) > ehi.z)
                            continue;
                        // cross2 is distance times length, so comparing with tol * len asks
                        // whether both ends of F lie within tol of this edge's line without
                        // dividing.
                        if (std::abs(cross2(a, b, c)) > tol * len || std::abs(cross2(a, b, d)) > tol * len)
                            continue;
                        float tc = ((c.x - a.x) * ex + (c.z - a.z) * ez) / (len * len);
                        float td = ((d.x - a.x) * ex + (d.z - a.z) * ez) / (len * len);
                        // The overlap as a share of this edge, cut to its ends. On a 10 m edge
                        // with c at 7 m and d at 3 m, tc is 0.7 and td 0.3, so the portal runs
                        // from 0.3 to 0.7 and is 4 m long.
                        float lo = std::max(0.0f, std::min(tc, td)), hi = std::min(1.0f, std::max(tc, td));
                        if ((hi - lo) * len <= tol) continue;
                        Vec3 p0 = a + (b - a) * lo, p1 = a + (b - a) * hi;
                        auto paramOnQ = [&](Vec3 w) {
                            return std::clamp(((w.x - c.x) * fx + (w.z - c.z) * fz) / (qlen * qlen), 0.0f,
                                              1.0f);
                        };
                        float s0 = paramOnQ(p0), s1 = paramOnQ(p1);
                        float y0 = c.y + (d.y - c.y) * s0, y1 = c.y + (d.y - c.y) * s1;
                        // Heights are compared at both ends of the overlap, so a ramp that meets
                        // the other edge at one end and rises away from it is not joined.
                        if (std::abs(p0.y - y0) > settings.stepHeight ||
                            std::abs(p1.y - y1) > settings.stepHeight)
                            continue;
                        EdgeLink pq{i, lo, hi, {}};
                        pq.link.neighbour = q;
                        pq.link.left = p1;
                        pq.link.right = p0;
                        // F runs against this edge, so s0 is normally the greater of the two; the
                        // range must be stored in rising order for the sort and the rim sweep.
                        EdgeLink qp{j, std::min(s0, s1), std::max(s0, s1), {}};
                        qp.link.neighbour = p;
                        // Both sides share x and z, but each keeps the height of its own polygon's
                        // edge, which may differ by up to the step height.
                        qp.link.left = Vec3(p0.x, y0, p0.z);
                        qp.link.right = Vec3(p1.x, y1, p1.z);
                        found.push_back({p, pq});
                        found.push_back({q, qp});
                    }
                }
            }
        }

        // Each polygon's links in edge order, along each edge from its first corner: grouped by polygon,
        // then each polygon's few put in order.
        std::vector<int>& firstFound = work.firstFound;
        // Counts are kept one place further on, so the running sum turns them into start
        // positions: 2, 0 and 3 links give 0, 2, 2, 5. A polygon without links gets an empty run.
        firstFound.assign(n + 1, 0);
        for (const Found& f : found)
            ++firstFound[f.poly + 1];
        for (int p = 0; p < n; ++p)
            firstFound[p + 1] += firstFound[p];
        std::vector<int>& order = work.order;
        std::vector<int>& fill = work.fill;
        order.resize(found.size());
        {
            fill.resize(static_cast<std::size_t>(n));
            // The starts are copied because the loop below advances them as it writes, while
            // firstFound is still needed unchanged.
            std::copy(firstFound.begin(), firstFound.end() - 1, fill.begin());
            for (std::size_t k = 0; k < found.size(); ++k)
                order[fill[found[k].poly]++] = static_cast<int>(k);
            auto before = [&](int a, int b) {
                const EdgeLink &x = found[a].e, &y = found[b].e;
                if (x.edge != y.edge) return x.edge < y.edge;
                if (x.t0 != y.t0) return x.t0 < y.t0;
                return x.link.neighbour < y.link.neighbour;
            };
            for (int p = 0; p < n; ++p)
                std::sort(order.begin() + firstFound[p], order.begin() + firstFound[p + 1], before);
        }
        auto linkAt = [&](int k) -> const EdgeLink& { return found[order[k]].e; };

        // The rim: the parts of every edge that no portal covers.
        std::vector<Segment>& rim = work.rim;
        rim.clear();
        for (int p = 0; p < n; ++p) {
            const auto& P = m.polys_[p];
            int k = firstFound[p];
            const int end = firstFound[p + 1];
            for (int i = 0; i < P.cornerCount; ++i) {
                const Edge E = edgeAt(P.firstCorner + i);
                const Vec3 a = E.a, b = E.b;
                const float len = E.len;
                // The edge is swept from its first corner, with covered as the furthest point
                // reached. Portals at 0.2 to 0.5 and 0.4 to 0.8 leave rim at 0 to 0.2 and 0.8 to
                // 1; taking the maximum copes with overlapping portals.
                float covered = 0;
                for (; k < end && linkAt(k).edge == i; ++k) {
                    if ((linkAt(k).t0 - covered) * len > tol)
                        rim.push_back({a + (b - a) * covered, a + (b - a) * linkAt(k).t0});
                    covered = std::max(covered, linkAt(k).t1);
                }
                if ((1 - covered) * len > tol) rim.push_back({a + (b - a) * covered, b});
            }
        }
        // The rim pieces filed under every cell of the point grid their reach (twice the weld distance)
        // touches, so a portal end is tested only against the pieces near it.
        const std::size_t cellCount = static_cast<std::size_t>(m.gridW_) * m.gridH_;
        std::vector<int>&rimStart = work.rimStart, &rimInCell = work.rimInCell;
        rimStart.assign(cellCount + 1, 0);
        // Runs once to count and once to fill. Both passes must visit the same cells, or the
        // entries would spill into a neighbouring cell's run.
        auto forRimCells = [&](const Segment& g, auto&& f) {
            int x0 = m.cellX(std::min(g.a.x, g.b.x) - 2 * tol),
                x1 = m.cellX(std::max(g.a.x, g.b.x) + 2 * tol);
            int z0 = m.cellZ(std::min(g.a.z, g.b.z) - 2 * tol),
                z1 = m.cellZ(std::max(g.a.z, g.b.z) + 2 * tol);
            for (int cz = z0; cz <= z1; ++cz)
                for (int cx = x0; cx <= x1; ++cx)
                    f(static_cast<std::size_t>(cz) * m.gridW_ + cx);
        };
        for (const Segment& g : rim)
            forRimCells(g, [&](std::size_t c) { ++rimStart[c + 1]; });
        for (std::size_t c = 1; c <= cellCount; ++c)
            rimStart[c] += rimStart[c - 1];
        rimInCell.resize(rimStart[cellCount]);
        {
            fill.resize(cellCount);
            std::copy(rimStart.begin(), rimStart.end() - 1, fill.begin());
            for (std::size_t r = 0; r < rim.size(); ++r)
                forRimCells(rim[r], [&](std::size_t c) { rimInCell[fill[c]++] = static_cast<int>(r); });
        }
        auto onRim = [&](Vec3 v) {
            // The point's own cell is enough, because every rim piece was filed under all cells
            // within the distance tested below.
            const std::size_t c = static_cast<std::size_t>(m.cellZ(v.z)) * m.gridW_ + m.cellX(v.x);
            for (int k = rimStart[c]; k < rimStart[c + 1]; ++k) {
                const Segment& g = rim[rimInCell[k]];
                Vec3 q = closestOnSegmentXZ(g.a, g.b, v);
                float dx = q.x - v.x, dz = q.z - v.z;
                // The square of twice the weld distance, the same reach the pieces were filed
                // with; widening one without the other would miss pieces.
                if (dx * dx + dz * dz <= 4 * tol * tol) return true;
            }
            return false;
        };
        m.links_.reserve(found.size());
        for (int p = 0; p < n; ++p) {
            // Links are copied in sorted order, so the runs in firstFound hold for links_ too.
            // Searches store a link's index within its polygon's run.
            m.polys_[p].firstLink = firstFound[p];
            m.polys_[p].linkCount = firstFound[p + 1] - firstFound[p];
            for (int k = firstFound[p]; k < firstFound[p + 1]; ++k) {
                NavLink link = linkAt(k).link;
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

// Needs at least one polygon and finished bounds, as it divides by the polygon count. Cells are
// stored as one flat list of polygon numbers plus the start of each cell's run.
void NavMesh::buildGrid(float margin) {
    const int n = polygonCount();
    float wx = std::max(boundsMax_.x - boundsMin_.x, 1e-3f);
    float wz = std::max(boundsMax_.z - boundsMin_.z, 1e-3f);
    // Half the side of a square with an average polygon's share of the ground: 100 polygons on 100
    // by 100 m get 5 m cells, about four cells each.
    cellSize_ = std::max(0.5f * std::sqrt(wx * wz / static_cast<float>(n)), 1e-3f);
    constexpr int kMaxCells = 1024;
    // Long thin meshes would need far too many cells along one side, so the cell grows with the
    // longer side: 10,000 m makes it at least 10000 / 1022, about 9.8 m.
    cellSize_ = std::max({cellSize_, wx / (kMaxCells - 2), wz / (kMaxCells - 2)});
    gridX0_ = boundsMin_.x - margin;
    gridZ0_ = boundsMin_.z - margin;
    gridW_ = static_cast<int>(std::floor((wx + 2 * margin) / cellSize_)) + 1;
    gridH_ = static_cast<int>(std::floor((wz + 2 * margin) / cellSize_)) + 1;
    cellStart_.assign(static_cast<std::size_t>(gridW_) * gridH_ + 1, 0);
    // Boxes are widened by the margin, so a point just outside a polygon still finds it in the
    // point's own cell. locate() looks at a single cell and relies on this.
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
    // Write positions, one per cell, so that cellStart_ stays intact. Filling in order of i leaves
    // the numbers in each cell rising.
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < n; ++i)
        forCells(polys_[i], [&](int c) { cellPolys_[fill[c]++] = i; });
}

int NavMesh::cellX(float x) const {
    // Points off the grid land in its border cells, so the result is a valid index. A NaN would
    // pass through the clamp, which is why the queries test their point first.
    float c = std::clamp((x - gridX0_) / cellSize_, 0.0f, static_cast<float>(gridW_ - 1));
    return static_cast<int>(c); // not negative, so truncating is flooring
}

int NavMesh::cellZ(float z) const {
    float c = std::clamp((z - gridZ0_) / cellSize_, 0.0f, static_cast<float>(gridH_ - 1));
    return static_cast<int>(c);
}

// A view into the grid's own list: it lasts only as long as the mesh is neither rebuilt nor
// replaced.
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

// Zero inside the box, and otherwise no more than the distance to any point of the polygon, so a
// box too far away rules the polygon out without looking at its edges.
float NavMesh::boundsDistanceSq(const Poly& p, Vec3 q) const {
    float dx = std::max(std::max(p.bmin.x - q.x, q.x - p.bmax.x), 0.0f);
    float dy = std::max(std::max(p.bmin.y - q.y, q.y - p.bmax.y), 0.0f);
    float dz = std::max(std::max(p.bmin.z - q.z, q.z - p.bmax.z), 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

// Accepts points up to the weld distance outside each edge, so one on a shared edge counts as
// inside both polygons and walkers do not drop through the seam.
bool NavMesh::containsXZ(int polygon, Vec3 q) const {
    const Poly& p = polys_[polygon];
    for (int i = 0; i < p.cornerCount; ++i) {
        Vec3 a = corner(p, i), b = corner(p, (i + 1) % p.cornerCount);
        if (cross2(a, b, q) < -tolerance_ * distXZ(a, b)) return false;
    }
    return true;
}

// Uses only the x and z of q. The polygon is cut into a fan of triangles from corner 0 and the
// height is interpolated in the triangle that holds q.
float NavMesh::heightAt(int polygon, Vec3 q) const {
    const Poly& p = polys_[polygon];
    // Most road pieces lie flat.
    if (p.bmin.y == p.bmax.y) return p.bmin.y;
    Vec3 a = corner(p, 0);
    for (int i = 1; i + 1 < p.cornerCount; ++i) {
        Vec3 b = corner(p, i), c = corner(p, i + 1);
        float area = cross2(a, b, c);
        // Corners lying straight on give triangles without area, which would divide by zero below.
        if (area <= 0) continue;
        // Each weight is the share of the triangle opposite its corner: at equal thirds, heights
        // of 0, 3 and 6 give 3. The small negative allowance keeps points on a diagonal from
        // falling between two triangles.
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

// Nearest in plan and not in space: a q above or below the polygon maps straight onto its surface,
// however far away in height. The test has no tolerance, so a point slightly outside is moved onto
// the edge.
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

// Searches square rings of cells outwards from p's cell and stops when nothing further out can be
// nearer. An infinite maxDistance is allowed, while a negative one or NaN is refused.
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
            // With 5 m cells and p in the middle of one, the bound is 2.5 m for ring 1 and 7.5 m
            // for ring 2. For p off the grid it stays 0 until the square has grown past p, so the
            // search does not end too early.
            float bound = std::max(0.0f, std::min({p.x - lox, hix - p.x, p.z - loz, hiz - p.z}));
            // Strictly greater, so that an equally near polygon further out is still seen and the
            // tie below is settled by number.
            if (bound * bound > std::min(bestSq, maxSq)) break;
            // The ring has left the grid on all four sides, so no cells remain.
            if (cx - r < 0 && cz - r < 0 && cx + r >= gridW_ && cz + r >= gridH_) break;
        }
        auto visit = [&](int x, int z) {
            if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return;
            for (int i : cell(x, z)) {
                // A polygon spans several cells; the best so far is met again most often.
                if (i == bestPoly) continue;
                const Poly& poly = polys_[i];
                if (!(areaMask & navAreaBit(poly.area))) continue;
                if (boundsDistanceSq(poly, p) > std::min(bestSq, maxSq)) continue;
                Vec3 q = closestPoint(i, p);
                Vec3 d = q - p;
                float dsq = glm::dot(d, d);
                if (dsq > maxSq) continue;
                // On equal distance the lower polygon number wins, whichever cell was visited
                // first, so the answer does not depend on the grid's layout.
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
        // The ring's corner cells were done with the two rows above, so the columns leave them
        // out.
        for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
            visit(cx - r, z);
            visit(cx + r, z);
        }
    }
    if (bestPoly < 0) return std::nullopt;
    return NavHit{bestPoint, std::sqrt(bestSq), bestPoly};
}

// Finds the polygon that holds p in xz and is nearest to it in height, or -1. Unlike
// samplePosition() it does not move the point. The hint may come from anywhere, as it is checked
// against the polygon count.
int NavMesh::locate(Vec3 p, int hint, std::uint32_t areaMask) const {
    if (empty() || !isFinite(p)) return -1;
    int best = -1;
    float bestDy = std::numeric_limits<float>::infinity();
    auto consider = [&](int i) {
        if (!(areaMask & navAreaBit(polys_[i].area))) return;
        // A cheap test on the box, widened by the same tolerance containsXZ() allows, so it never
        // turns away a point that would pass there.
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
    // Reached without a usable hint, or when nothing close to it was within 0.5 m in height. All
    // levels in p's cell then compete: for a point 1 m above a road and 4 m below a bridge, the
    // road wins.
    for (int i : cell(cellX(p.x), cellZ(p.z)))
        consider(i);
    return best;
}

} // namespace eng
