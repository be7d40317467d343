/*
 * Finds paths in two stages: a best-first search over linked polygons yields a corridor, and a
 * funnel walk through its portals turns that into corner points. There is one node per polygon,
 * and a visit number tells this search's nodes from older ones, so nothing is cleared in between.
 * stringPull() reads the parent links the search left in the nodes and so must run before another
 * search. If the goal polygon is out of reach, the corridor ends at the closed polygon nearest to
 * the target and the path is partial.
 */
#include "engine/nav/nav_query.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Twice the signed area of the triangle in the (x, z) plane, positive when c lies left of a->b:
// (0, 0), (1, 0), (0, 1) gives 1. Height plays no part.
float cross2(Vec3 a, Vec3 b, Vec3 c) {
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// Compares squares, so 1e-8 means closer than 0.1 mm.
bool sameXZ(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < 1e-8f;
}

// The standard heap keeps its greatest element in front, so ordering by "comes later" brings out
// the smallest f. Equal costs go to the lower polygon number, which keeps results repeatable.
bool openAfter(float fa, int pa, float fb, int pb) {
    return fa > fb || (fa == fb && pa > pb);
}

} // namespace

const char* toString(NavPathStatus status) {
    switch (status) {
    case NavPathStatus::Invalid:
        return "invalid";
    case NavPathStatus::Partial:
        return "partial";
    case NavPathStatus::Complete:
        return "complete";
    }
    return "?";
}

float NavPath::length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

NavPathStatus NavQuery::findPath(const NavMesh& mesh, Vec3 start, Vec3 end, NavPath& path,
                                 const NavFilter& filter) {
    auto hit = mesh.samplePosition(start, filter.snapDistance, filter.areaMask);
    if (!hit) {
        path.status = NavPathStatus::Invalid;
        path.corners.clear();
        path.polygons.clear();
        return path.status;
    }
    return findPath(mesh, *hit, end, path, filter);
}

NavPathStatus NavQuery::findPath(const NavMesh& mesh, const NavHit& start, Vec3 end, NavPath& path,
                                 const NavFilter& filter) {
    path.status = NavPathStatus::Invalid;
    path.corners.clear();
    path.polygons.clear();
    // The hit comes from the caller, so its polygon is checked against the mesh before it is used
    // as an index.
    if (start.polygon < 0 || start.polygon >= mesh.polygonCount()) return path.status;
    if (!(filter.areaMask & navAreaBit(mesh.area(start.polygon)))) return path.status;
    auto goal = mesh.samplePosition(end, filter.snapDistance, filter.areaMask);
    if (!goal) return path.status;
    const Vec3 target = goal->position;

    if (meshSerial_ != mesh.serial() || nodes_.size() != static_cast<std::size_t>(mesh.polygonCount())) {
        nodes_.assign(mesh.polygonCount(), Node{});
        meshSerial_ = mesh.serial();
        visit_ = 0;
    }
    // Raising the number makes every older node count as unseen. When it wraps to 0 the nodes are
    // wiped, or stamps from long ago could match again.
    if (++visit_ == 0) {
        for (Node& n : nodes_)
            n.visit = 0;
        visit_ = 1;
    }
    open_.clear();
    auto heapAfter = [](const Open& a, const Open& b) { return openAfter(a.f, a.poly, b.f, b.poly); };

    Node& first = nodes_[start.polygon];
    first = Node{0, glm::distance(start.position, target), -1, -1, start.position, visit_, false};
    open_.push_back({first.f, start.polygon});

    int reached = -1;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), heapAfter);
        Open top = open_.back();
        open_.pop_back();
        Node& node = nodes_[top.poly];
        // A cheaper way in pushes a second entry instead of moving the first, so outdated entries
        // surface here and are dropped.
        if (node.closed || top.f > node.f) continue;
        node.closed = true;
        if (top.poly == goal->polygon) {
            reached = top.poly;
            break;
        }

        auto links = mesh.links(top.poly);
        for (std::size_t li = 0; li < links.size(); ++li) {
            const NavLink& link = links[li];
            int nb = link.neighbour;
            if (!(filter.areaMask & navAreaBit(mesh.area(nb)))) continue;
            // Every way into a polygon is costed to the one point it was first reached at: were each
            // way costed to its own portal, one entering nearer the target would look cheaper than it
            // is, and the search would keep the longer corridor.
            Node& next = nodes_[nb];
            const bool seen = next.visit == visit_;
            const Vec3 entry = seen ? next.pos : (link.left + link.right) * 0.5f;
            float g = node.g + glm::distance(node.pos, entry);
            float h = glm::distance(entry, target);
            // The goal's cost takes in the last leg from its entry point to the target, leaving
            // nothing to estimate.
            if (nb == goal->polygon) {
                g += h;
                h = 0;
            }
            // A cheaper way also reopens a closed polygon, as the new node is written with closed
            // false. The start has cost 0 and cannot be replaced, so parent chains end there.
            if (seen && g >= next.g) continue;
            next = Node{g, g + h, top.poly, static_cast<int>(li), entry, visit_, false};
            open_.push_back({next.f, nb});
            std::push_heap(open_.begin(), open_.end(), heapAfter);
        }
    }

    int last = reached;
    if (last < 0) {
        // Out of reach: end at the point nearest to the target of everything the search could reach.
        float nearestDist = std::numeric_limits<float>::infinity();
        // The start polygon was closed first, so there is a candidate even when it has no usable
        // links. On equal distance the lower number stays.
        for (int p = 0; p < static_cast<int>(nodes_.size()); ++p) {
            if (nodes_[p].visit != visit_ || !nodes_[p].closed) continue;
            float d = glm::distance(mesh.closestPoint(p, target), target);
            if (d < nearestDist) nearestDist = d, last = p;
        }
    }
    // The size limit ends the walk even if the parents formed a ring.
    for (int p = last; p >= 0 && path.polygons.size() < nodes_.size(); p = nodes_[p].parent) {
        path.polygons.push_back(p);
        if (p == start.polygon) break;
    }
    std::reverse(path.polygons.begin(), path.polygons.end());
    Vec3 finish = reached >= 0 ? target : mesh.closestPoint(last, target);
    path.status = reached >= 0 ? NavPathStatus::Complete : NavPathStatus::Partial;
    stringPull(mesh, start.position, finish, filter, path);
    return path.status;
}

// Start and end go in as portals of zero width, so the funnel loop needs no special case for them.
void NavQuery::stringPull(const NavMesh& mesh, Vec3 start, Vec3 end, const NavFilter& filter, NavPath& path) {
    portalLeft_.clear();
    portalRight_.clear();
    portalLeft_.push_back(start);
    portalRight_.push_back(start);
    for (std::size_t i = 1; i < path.polygons.size(); ++i) {
        const NavLink& link = mesh.links(path.polygons[i - 1])[nodes_[path.polygons[i]].parentLink];
        Vec3 l = link.left, r = link.right;
        float len = glm::distance(Vec3(l.x, 0, l.z), Vec3(r.x, 0, r.z));
        if (filter.radius > 0 && len > 0) {
            // Only ends on the mesh's outer edge are pulled in; elsewhere the ground goes on
            // beyond the portal's end.
            float sl = link.leftOnBoundary ? filter.radius : 0, sr = link.rightOnBoundary ? filter.radius : 0;
            Vec3 along = (r - l) / len;
            // With 0.5 m wanted at both ends of a 0.8 m portal, both sides meet at 0.8 * 0.5 / 1 =
            // 0.4 m, the middle.
            if (sl + sr >= len) {
                // Narrower than the clearance asks for: split what there is in proportion.
                l = r = l + along * (len * sl / (sl + sr));
            } else {
                l += along * sl;
                r -= along * sr;
            }
        }
        portalLeft_.push_back(l);
        portalRight_.push_back(r);
    }
    portalLeft_.push_back(end);
    portalRight_.push_back(end);

    auto& out = path.corners;
    out.push_back(start);
    auto emit = [&](Vec3 v) {
        if (!sameXZ(out.back(), v) || std::abs(out.back().y - v.y) > 1e-4f) out.push_back(v);
    };
    Vec3 apex = start, left = start, right = start;
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    const int count = static_cast<int>(portalLeft_.size());
    for (int i = 1; i < count; ++i) {
        Vec3 l = portalLeft_[i], r = portalRight_[i];
        // Tighten the right side, unless it would cross the left: then the left end is a corner.
        if (cross2(apex, right, r) >= 0) {
            // A side equal to the apex means the funnel has just been restarted and has no width
            // yet, so any point is accepted.
            if (sameXZ(apex, right) || cross2(apex, left, r) < 0) {
                right = r;
                rightIndex = i;
            } else {
                emit(left);
                apex = left;
                apexIndex = leftIndex;
                right = left = apex;
                rightIndex = leftIndex = apexIndex;
                // Portals after the new corner were judged from the old apex, so the scan goes
                // back; the loop's ++i resumes just past the corner's portal.
                i = apexIndex;
                continue;
            }
        }
        if (cross2(apex, left, l) <= 0) {
            if (sameXZ(apex, left) || cross2(apex, right, l) > 0) {
                left = l;
                leftIndex = i;
            } else {
                emit(right);
                apex = right;
                apexIndex = rightIndex;
                right = left = apex;
                rightIndex = leftIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    emit(end);
}

} // namespace eng
