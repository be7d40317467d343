/*
 * Decides whether two placed shapes touch, and where and how deeply they do. The two entry points,
 * overlaps and collide, pick a helper by the pair of shape kinds; a mixed pair has a helper for
 * one order, so the other order swaps the arguments, and collide then also reverses the normal.
 * Capsules are handled as segments with a radius, which turns most round cases into a
 * closest-point search followed by a sphere test, while box pairs use separating axes. The
 * functions keep no state between calls, and they rely on box bases being orthonormal, since plain
 * dot products serve as local coordinates.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng {

namespace {

// Zero counts as positive, so a shape centred exactly on another still gets a full-length normal
// instead of a zero vector.
float signOf(float v) {
    return v < 0 ? -1.0f : 1.0f;
}

// Expects a unit vector. Crossing with x is avoided when v lies close to x, because the product
// would shrink towards zero; at the 0.9 limit its length is still about 0.44, so the normalise is
// well conditioned.
Vec3 anyPerpendicular(Vec3 v) {
    Vec3 p = std::abs(v.x) < 0.9f ? glm::cross(v, Vec3(1, 0, 0)) : glm::cross(v, Vec3(0, 1, 0));
    return glm::normalize(p);
}

// The closest approach of a segment p0 + t·d (t in [0, 1]) to the box [-h, h], all in the box's
// own frame. The squared distance is convex and piecewise quadratic in t, with pieces that
// change where the segment crosses a slab plane, so each piece is minimised exactly.
struct SegmentBox {
    float dist2 = 0;
    // Fraction along the segment from p0. On a tie the earlier candidate stays, so a segment
    // parallel to a face and wholly over it reports 0, its first end.
    float t = 0;
};

// The point is in the box's frame. Clamping leaves an inside point where it is, so the result is 0
// anywhere in the box and says nothing about depth.
float pointBoxDist2(Vec3 p, Vec3 h) {
    Vec3 q = glm::clamp(p, -h, h);
    Vec3 d = p - q;
    return glm::dot(d, d);
}

// With h = (1,1,1), p0 = (3,1,0) and d = (-4,4,0), the one interior crossing is x = 1 at t = 0.5.
// On the piece from 0 to 0.5 the sums are sbb = 32 and sab = -8, giving t = 0.25, the point
// (2,2,0) and a squared distance of 2, against 4 at both ends of the piece.
SegmentBox segmentBoxLocal(Vec3 p0, Vec3 d, Vec3 h) {
    // Two ends plus at most two plane crossings on each of three axes make eight.
    float ts[8];
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int k = 0; k < 3; ++k) {
        // A coordinate that hardly changes crosses no plane worth splitting at, and dividing by it
        // would overflow or give NaN.
        if (std::abs(d[k]) < 1e-12f) continue;
        for (float s : {-1.0f, 1.0f}) {
            float t = (s * h[k] - p0[k]) / d[k];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) // at most 8 values
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j)
            std::swap(ts[j], ts[j - 1]);
    // Both ends are tried first, so a valid answer exists even if no piece improves on it.
    SegmentBox best{pointBoxDist2(p0, h), 0};
    float end = pointBoxDist2(p0 + d, h);
    if (end < best.dist2) best = {end, 1};
    for (int i = 0; i + 1 < n; ++i) {
        float t0 = ts[i], t1 = ts[i + 1];
        if (t1 <= t0) continue;
        // No plane is crossed inside a piece, so the side each coordinate has at the midpoint
        // holds for the whole piece.
        float tm = 0.5f * (t0 + t1);
        float sbb = 0, sab = 0;
        for (int k = 0; k < 3; ++k) {
            float x = p0[k] + d[k] * tm;
            float a, b;
            // For an axis outside its slab, the distance beyond the face is a + b·t. Axes inside
            // their slab add nothing.
            if (x > h[k]) {
                a = p0[k] - h[k];
                b = d[k];
            } else if (x < -h[k]) {
                a = -h[k] - p0[k];
                b = -d[k];
            } else {
                continue;
            }
            sbb += b * b;
            sab += a * b;
        }
        // The sum of (a + b·t)² is least at -sab / sbb, clamped because the formula holds on this
        // piece alone. When sbb is 0 the distance is constant over the piece, so the midpoint
        // serves as well as any point.
        float t = sbb > 0 ? std::clamp(-sab / sbb, t0, t1) : tm;
        float f = pointBoxDist2(p0 + d * t, h);
        if (f < best.dist2) best = {f, t};
    }
    return best;
}

// ---- overlap tests ----

bool boxBoxOverlap(const WorldShape& A, const WorldShape& B) {
    const Vec3 T = B.center - A.center;
    float R[3][3], AR[3][3], ta[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.basis[i], B.basis[j]);
            // For nearly parallel edges the cross product is almost zero and both sides of the
            // edge test are rounding noise. The small addition keeps the radii above that noise,
            // so such an axis does not falsely separate the boxes.
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
        ta[i] = glm::dot(T, A.basis[i]);
    }
    const Vec3& ha = A.half;
    const Vec3& hb = B.half;
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2];
        if (std::abs(ta[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j];
        if (std::abs(glm::dot(T, B.basis[j])) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is perpendicular to A's edge i and B's edge j, so those two extents drop
            // out of the radii. It is left unnormalised, as its length scales both sides of the
            // comparison alike.
            float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            float t = ta[i2] * R[i1][j] - ta[i1] * R[i2][j];
            if (std::abs(t) > ra + rb) return false;
        }
    }
    return true;
}

Vec3 toLocal(const WorldShape& box, Vec3 p) {
    Vec3 d = p - box.center;
    return {glm::dot(d, box.basis[0]), glm::dot(d, box.basis[1]), glm::dot(d, box.basis[2])};
}

Vec3 toWorld(const WorldShape& box, Vec3 p) {
    return box.center + box.basis[0] * p.x + box.basis[1] * p.y + box.basis[2] * p.z;
}

// Measures from the capsule's core segment, so callers compare the result with the squared radius.
// tOut, when given, receives the position along the segment from segmentA to segmentB.
float boxCapsuleDist2(const WorldShape& box, const WorldShape& cap, float* tOut = nullptr) {
    Vec3 p0 = toLocal(box, cap.segmentA());
    Vec3 p1 = toLocal(box, cap.segmentB());
    SegmentBox r = segmentBoxLocal(p0, p1 - p0, box.half);
    if (tOut) *tOut = r.t;
    return r.dist2;
}

// ---- manifolds ----

bool sphereSphere(Vec3 ca, float ra, Vec3 cb, float rb, float margin, Manifold& m) {
    Vec3 d = cb - ca;
    float dist2 = glm::dot(d, d);
    float reach = ra + rb + margin;
    if (dist2 > reach * reach) return false;
    float dist = std::sqrt(dist2);
    // Coincident centres have no direction, so up is used to keep the normal at unit length.
    Vec3 n = dist > 1e-9f ? d / dist : Vec3(0, 1, 0);
    float sep = dist - ra - rb;
    m.normal = n;
    m.count = 1;
    m.points[0] = {ca + n * (ra + 0.5f * sep), sep};
    return true;
}

// Normal from the box towards the sphere.
bool boxSphere(const WorldShape& box, Vec3 c, float r, float margin, Manifold& m) {
    Vec3 lc = toLocal(box, c);
    Vec3 q = glm::clamp(lc, -box.half, box.half);
    Vec3 d = lc - q;
    float dist2 = glm::dot(d, d);
    if (dist2 > (r + margin) * (r + margin)) return false;
    Vec3 n;
    float sep;
    Vec3 surface;
    // Outside the box, the direction from the closest box point to the centre is the normal. At or
    // under this threshold that direction is too short to normalise.
    if (dist2 > 1e-12f) {
        float dist = std::sqrt(dist2);
        Vec3 ln = d / dist;
        n = box.basis[0] * ln.x + box.basis[1] * ln.y + box.basis[2] * ln.z;
        sep = dist - r;
        surface = toWorld(box, q);
    } else {
        // The centre is inside the box: leave through the nearest face.
        int axis = 0;
        float best = FLT_MAX;
        for (int k = 0; k < 3; ++k) {
            float room = box.half[k] - std::abs(lc[k]);
            if (room < best) {
                best = room;
                axis = k;
            }
        }
        n = box.basis[axis] * signOf(lc[axis]);
        // Leaving takes the distance to the face plus a whole radius. With half extent 1, centre
        // at x = 0.8 and r = 0.5, best is 0.2 and sep is -0.7; the contact lands at x = 0.65,
        // midway between the face at 1 and the sphere's far side at 0.3.
        sep = -best - r;
        surface = c + n * best;
    }
    m.normal = n;
    m.count = 1;
    m.points[0] = {surface + n * (0.5f * sep), sep};
    return true;
}

// Keeps the part of a convex polygon where dot(pn, p) <= d and returns its vertex count, which is
// 0 for an empty input. One cut adds at most one vertex to a convex polygon. `in` and `out` must
// be different arrays, since input vertices are still read while output is written.
int clipPolygon(const Vec3* in, int n, Vec3 pn, float d, Vec3* out) {
    int c = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 p = in[i], q = in[(i + 1) % n];
        float dp = glm::dot(pn, p) - d, dq = glm::dot(pn, q) - d;
        if (dp <= 0) out[c++] = p;
        // The strict comparisons keep a vertex lying on the plane from being written twice. With
        // dp = -1 and dq = 3 the crossing is at 1 / 4 of the way from p to q.
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out[c++] = p + (q - p) * (dp / (dp - dq));
    }
    return c;
}

// Reduces the contacts to four that still support the box well: the deepest, the one farthest from
// it, and the extremes on either side of the line through those two. The kept points are written
// back to the front of pts.
void keepFour(ContactPoint* pts, int& count, Vec3 normal) {
    if (count <= 4) return;
    int i0 = 0;
    for (int i = 1; i < count; ++i)
        if (pts[i].separation < pts[i0].separation) i0 = i;
    int i1 = i0 == 0 ? 1 : 0;
    float far = -1;
    for (int i = 0; i < count; ++i) {
        Vec3 d = pts[i].position - pts[i0].position;
        float f = glm::dot(d, d);
        if (i != i0 && f > far) {
            far = f;
            i1 = i;
        }
    }
    int i2 = -1, i3 = -1;
    float hi = 0, lo = 0;
    Vec3 e = pts[i1].position - pts[i0].position;
    for (int i = 0; i < count; ++i) {
        if (i == i0 || i == i1) continue;
        // Twice the signed area of the triangle with the edge e; the sign tells which side of the
        // line the point is on.
        float a = glm::dot(glm::cross(e, pts[i].position - pts[i0].position), normal);
        if (i2 < 0 || a > hi) {
            hi = a;
            i2 = i;
        }
        if (i3 < 0 || a < lo) {
            lo = a;
            i3 = i;
        }
    }
    ContactPoint keep[4] = {pts[i0], pts[i1], pts[i2], pts[i3]};
    // One point can be both the largest and the smallest when all areas are equal, as with points
    // on one line; it is then kept once.
    count = (i3 == i2) ? 3 : 4;
    for (int i = 0; i < count; ++i)
        pts[i] = keep[i];
}

// Runs the same fifteen axes as boxBoxOverlap but measures the gap on each, negative for
// penetration, and keeps the largest, the axis of least penetration. An edge axis yields one
// contact between two edges; a face axis yields a patch, made by clipping the other box's facing
// side against the reference face. On failure m is left untouched.
bool boxBox(const WorldShape& A, const WorldShape& B, float margin, Manifold& m) {
    const Vec3 T = B.center - A.center;
    float R[3][3], AR[3][3], ta[3], tb[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.basis[i], B.basis[j]);
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
        ta[i] = glm::dot(T, A.basis[i]);
        tb[i] = glm::dot(T, B.basis[i]);
    }
    const Vec3& ha = A.half;
    const Vec3& hb = B.half;

    float bestA = -FLT_MAX, bestB = -FLT_MAX, bestEdge = -FLT_MAX;
    int faceA = 0, faceB = 0, edgeI = -1, edgeJ = -1;
    for (int i = 0; i < 3; ++i) {
        float s = std::abs(ta[i]) - (ha[i] + hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2]);
        if (s > margin) return false;
        if (s > bestA) {
            bestA = s;
            faceA = i;
        }
    }
    for (int j = 0; j < 3; ++j) {
        float s = std::abs(tb[j]) - (ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j] + hb[j]);
        if (s > margin) return false;
        if (s > bestB) {
            bestB = s;
            faceB = j;
        }
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            // The squared length of the cross product of two unit edges. Near zero the edges are
            // parallel and define no useful axis; the face axes already cover that case.
            float len2 = 1.0f - R[i][j] * R[i][j];
            if (len2 < 1e-6f) continue;
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            float t = ta[i2] * R[i1][j] - ta[i1] * R[i2][j];
            // Dividing by the axis length turns the gap into a true distance, so it can be
            // compared with the margin and the face gaps.
            float s = (std::abs(t) - (ra + rb)) / std::sqrt(len2);
            if (s > margin) return false;
            if (s > bestEdge) {
                bestEdge = s;
                edgeI = i;
                edgeJ = j;
            }
        }
    }

    // Faces are preferred over edges, and A's faces over B's, unless clearly worse, so the
    // chosen feature does not flicker between steps of a resting contact.
    constexpr float kRel = 0.95f, kAbs = 0.001f;
    // With bestA at -0.1 the threshold is -0.094: a B gap of -0.095 leaves A as the reference,
    // while -0.09 switches to B.
    bool refIsA = true;
    float bestFace = bestA;
    if (bestB > kRel * bestA + kAbs) {
        refIsA = false;
        bestFace = bestB;
    }
    if (edgeI >= 0 && bestEdge > kRel * bestFace + kAbs) {
        Vec3 n = glm::normalize(glm::cross(A.basis[edgeI], B.basis[edgeJ]));
        // The cross product's sign is arbitrary, so it is turned to point from A to B.
        if (glm::dot(n, T) < 0) n = -n;
        Vec3 pA = A.center, pB = B.center;
        // Moves from each centre to the middle of the edge facing the other box. The edge's own
        // axis is skipped, so the full edge can be laid out on both sides of that midpoint.
        for (int k = 0; k < 3; ++k) {
            if (k != edgeI) pA += A.basis[k] * (glm::dot(A.basis[k], n) > 0 ? ha[k] : -ha[k]);
            if (k != edgeJ) pB += B.basis[k] * (glm::dot(B.basis[k], n) > 0 ? -hb[k] : hb[k]);
        }
        Vec3 qa, qb;
        closestSegmentSegment(pA - A.basis[edgeI] * ha[edgeI], pA + A.basis[edgeI] * ha[edgeI],
                              pB - B.basis[edgeJ] * hb[edgeJ], pB + B.basis[edgeJ] * hb[edgeJ], qa, qb);
        m.normal = n;
        m.count = 1;
        m.points[0] = {0.5f * (qa + qb), glm::dot(qb - qa, n)};
        return true;
    }

    const WorldShape& ref = refIsA ? A : B;
    const WorldShape& inc = refIsA ? B : A;
    int k = refIsA ? faceA : faceB;
    // T runs from A to B, so when B is the reference its facing side looks against T, hence the
    // opposite sign.
    Vec3 nOut = refIsA ? A.basis[k] * signOf(ta[k]) : B.basis[k] * -signOf(tb[k]);
    int ku = (k + 1) % 3, kv = (k + 2) % 3;
    Vec3 u = ref.basis[ku], v = ref.basis[kv];
    Vec3 fc = ref.center + nOut * ref.half[k];

    // The incident face is the one most directly opposed to the reference normal: the axis best
    // aligned with it, taken on the side that looks back.
    int c = 0;
    float bestDot = -1;
    for (int i = 0; i < 3; ++i) {
        float d = std::abs(glm::dot(inc.basis[i], nOut));
        if (d > bestDot) {
            bestDot = d;
            c = i;
        }
    }
    Vec3 icn = inc.basis[c] * (glm::dot(inc.basis[c], nOut) > 0 ? -1.0f : 1.0f);
    Vec3 ic = inc.center + icn * inc.half[c];
    Vec3 e1 = inc.basis[(c + 1) % 3] * inc.half[(c + 1) % 3];
    Vec3 e2 = inc.basis[(c + 2) % 3] * inc.half[(c + 2) % 3];
    // The corners must go round the face in order, because clipping treats neighbours in the array
    // as edges.
    Vec3 bufA[8] = {ic + e1 + e2, ic - e1 + e2, ic - e1 - e2, ic + e1 - e2};
    Vec3 bufB[8];
    int n = 4;
    float cu = glm::dot(fc, u), cv = glm::dot(fc, v);
    // The four side planes of the reference face are applied in turn, swapping buffers. Starting
    // from 4 corners and gaining at most one per cut, the polygon fits in 8 and finishes in bufA.
    n = clipPolygon(bufA, n, u, cu + ref.half[ku], bufB);
    n = clipPolygon(bufB, n, -u, -cu + ref.half[ku], bufA);
    n = clipPolygon(bufA, n, v, cv + ref.half[kv], bufB);
    n = clipPolygon(bufB, n, -v, -cv + ref.half[kv], bufA);

    ContactPoint pts[8];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        float sep = glm::dot(bufA[i] - fc, nOut);
        // Corners farther than the margin above the reference face are dropped, so a tilted box
        // touches along its lower side alone. The rest move half their gap towards the face, to
        // lie between the surfaces.
        if (sep <= margin) pts[count++] = {bufA[i] - nOut * (0.5f * sep), sep};
    }
    if (count == 0) return false;
    keepFour(pts, count, nOut);
    // nOut leaves the reference box; it is reversed when that box is B, to keep the direction from
    // A to B.
    m.normal = refIsA ? nOut : -nOut;
    m.count = count;
    for (int i = 0; i < count; ++i)
        m.points[i] = pts[i];
    return true;
}

// Normal from the box towards the capsule.
bool boxCapsule(const WorldShape& box, const WorldShape& cap, float margin, Manifold& m) {
    float t = 0;
    float dist2 = boxCapsuleDist2(box, cap, &t);
    float reach = cap.radius + margin;
    if (dist2 > reach * reach) return false;
    Vec3 a = cap.segmentA(), b = cap.segmentB();
    if (dist2 > 1e-12f) {
        Vec3 closest = a + (b - a) * t;
        // The capsule acts as a sphere at its closest segment point, which sets the normal that
        // the end points below share.
        if (!boxSphere(box, closest, cap.radius, margin, m)) return false;
        Vec3 n = m.normal;
        // The end caps add points so a capsule lying on a face rests on two points.
        for (Vec3 end : {a, b}) {
            Vec3 d = end - closest;
            // This end is the closest point itself and already has its contact.
            if (glm::dot(d, d) < 1e-6f) continue;
            Vec3 q = toWorld(box, glm::clamp(toLocal(box, end), -box.half, box.half));
            float sep = glm::dot(end - q, n) - cap.radius;
            if (sep <= margin && m.count < 4)
                m.points[m.count++] = {end - n * (cap.radius + 0.5f * sep), sep};
        }
        return true;
    }
    // The segment runs through the box: push out along the axis of least penetration.
    Vec3 p0 = toLocal(box, a), p1 = toLocal(box, b);
    Vec3 mid = 0.5f * (p0 + p1), d = p1 - p0;
    // Works in the box's frame, where the face normals are the unit axes. Up to three more
    // candidates come from crossing the segment with them; a near-zero product means they are
    // parallel and adds nothing.
    Vec3 axes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int na = 3;
    for (int k = 0; k < 3; ++k) {
        Vec3 cr = glm::cross(d, axes[k]);
        float l2 = glm::dot(cr, cr);
        if (l2 > 1e-10f) axes[na++] = cr / std::sqrt(l2);
    }
    float bestPen = FLT_MAX;
    Vec3 bestN(0, 1, 0);
    for (int i = 0; i < na; ++i) {
        Vec3 L = axes[i];
        float rb = box.half.x * std::abs(L.x) + box.half.y * std::abs(L.y) + box.half.z * std::abs(L.z);
        float dist = glm::dot(mid, L);
        // The two half-extents along the axis less the distance between centres: how far the
        // capsule must move to come free on that axis.
        float pen = rb + 0.5f * std::abs(glm::dot(d, L)) + cap.radius - std::abs(dist);
        if (pen < bestPen) {
            bestPen = pen;
            bestN = L * signOf(dist);
        }
    }
    Vec3 n = box.basis[0] * bestN.x + box.basis[1] * bestN.y + box.basis[2] * bestN.z;
    // The segment end farthest against n, moved down by the radius, is the capsule's deepest
    // point. The box surface lies bestPen further along n, so half of that gives the midpoint.
    Vec3 deepest = (glm::dot(a, n) < glm::dot(b, n) ? a : b) - n * cap.radius;
    m.normal = n;
    m.count = 1;
    m.points[0] = {deepest + n * (0.5f * bestPen), -bestPen};
    return true;
}

bool capsuleSphere(const WorldShape& cap, Vec3 c, float r, float margin, Manifold& m) {
    Vec3 p = closestPointOnSegment(c, cap.segmentA(), cap.segmentB());
    return sphereSphere(p, cap.radius, c, r, margin, m);
}

// Spheres at the closest points of the two segments settle the ordinary case. When the segments
// meet, those points give no direction, so the normal is taken perpendicular to both axes, or to
// A's alone if they are parallel, and turned towards B.
bool capsuleCapsule(const WorldShape& A, const WorldShape& B, float margin, Manifold& m) {
    Vec3 pa, pb;
    float dist2 = closestSegmentSegment(A.segmentA(), A.segmentB(), B.segmentA(), B.segmentB(), pa, pb);
    float reach = A.radius + B.radius + margin;
    if (dist2 > reach * reach) return false;
    if (dist2 > 1e-12f) return sphereSphere(pa, A.radius, pb, B.radius, margin, m);
    Vec3 cr = glm::cross(A.axis, B.axis);
    float l2 = glm::dot(cr, cr);
    Vec3 n = l2 > 1e-10f ? cr / std::sqrt(l2) : anyPerpendicular(A.axis);
    if (glm::dot(n, B.center - A.center) < 0) n = -n;
    float sep = -(A.radius + B.radius);
    m.normal = n;
    m.count = 1;
    m.points[0] = {pa, sep};
    return true;
}

// Swapping the shapes changes the normal alone: positions are midway between the surfaces and
// separations are symmetric.
void flip(Manifold& m) {
    m.normal = -m.normal;
}

} // namespace

WorldShape WorldShape::box(Vec3 center, Vec3 half, Quat rotation) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.basis = glm::mat3_cast(rotation);
    s.half = half;
    return s;
}

WorldShape WorldShape::sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

WorldShape WorldShape::capsule(Vec3 a, Vec3 b, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = 0.5f * (a + b);
    Vec3 d = b - a;
    float len = glm::length(d);
    // A segment of no length gets an upright axis and a half height near 0, so the capsule acts as
    // a sphere without dividing by zero.
    s.axis = len > 1e-9f ? d / len : Vec3(0, 1, 0);
    s.halfHeight = 0.5f * len;
    s.radius = radius;
    return s;
}

Aabb bounds(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: {
        Vec3 e;
        // The reach along a world axis sums what each box axis contributes to it. A cube of half
        // extent 1 turned 45 degrees about y reaches about 1.414 in x and z.
        for (int i = 0; i < 3; ++i)
            e[i] = std::abs(s.basis[0][i]) * s.half.x + std::abs(s.basis[1][i]) * s.half.y +
                   std::abs(s.basis[2][i]) * s.half.z;
        return {s.center - e, s.center + e};
    }
    case ShapeKind::Sphere:
        return {s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
    case ShapeKind::Capsule: {
        Vec3 a = s.segmentA(), b = s.segmentB();
        return {glm::min(a, b) - Vec3(s.radius), glm::max(a, b) + Vec3(s.radius)};
    }
    }
    return {};
}

Vec3 closestPointOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float l2 = glm::dot(ab, ab);
    // Both ends coincide, so either is the answer and the division is avoided.
    if (l2 < 1e-18f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f);
    return a + ab * t;
}

// Solves for the closest pair on the infinite lines, then clamps. Segments of no length are
// treated as points first, so no division meets a zero length. onP and onQ are set on every path.
float closestSegmentSegment(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1, Vec3& onP, Vec3& onQ) {
    Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    constexpr float kEps = 1e-12f;
    if (a <= kEps && e <= kEps) {
        s = t = 0;
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel lines denom is about 0 and any s would do, so 0 is taken and the
            // clamping below corrects it. For P from x = 0 to 1 and Q from x = 2 to 3, one unit
            // higher in y, t comes out as -2 and is clamped to 0, then s becomes 1: the facing
            // ends, with squared distance 2.
            s = denom > kEps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                // Once t is clamped the earlier s is no longer the best, so P is searched again
                // for the point nearest to that end of Q.
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    Vec3 d = onP - onQ;
    return glm::dot(d, d);
}

// Compares squared distances, avoiding roots. A swapped call matches its pair directly, so the
// recursion goes one level deep; what reaches the end is two capsules.
bool overlaps(const WorldShape& a, const WorldShape& b) {
    using K = ShapeKind;
    if (a.kind == K::Box && b.kind == K::Box) return boxBoxOverlap(a, b);
    if (a.kind == K::Sphere && b.kind == K::Sphere) {
        Vec3 d = b.center - a.center;
        float r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (a.kind == K::Box && b.kind == K::Sphere)
        return pointBoxDist2(toLocal(a, b.center), a.half) <= b.radius * b.radius;
    if (a.kind == K::Sphere && b.kind == K::Box) return overlaps(b, a);
    if (a.kind == K::Box && b.kind == K::Capsule) return boxCapsuleDist2(a, b) <= b.radius * b.radius;
    if (a.kind == K::Capsule && b.kind == K::Box) return overlaps(b, a);
    if (a.kind == K::Capsule && b.kind == K::Sphere) {
        Vec3 d = closestPointOnSegment(b.center, a.segmentA(), a.segmentB()) - b.center;
        float r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (a.kind == K::Sphere && b.kind == K::Capsule) return overlaps(b, a);
    Vec3 pa, pb;
    float r = a.radius + b.radius;
    return closestSegmentSegment(a.segmentA(), a.segmentB(), b.segmentA(), b.segmentB(), pa, pb) <= r * r;
}

// Also reports shapes that are still apart by up to the margin, with a positive separation. The
// count is cleared first and the helpers write on success alone, so a false result leaves no
// points in m.
bool collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& m) {
    using K = ShapeKind;
    m.count = 0;
    switch (a.kind) {
    case K::Box:
        if (b.kind == K::Box) return boxBox(a, b, margin, m);
        if (b.kind == K::Sphere) return boxSphere(a, b.center, b.radius, margin, m);
        return boxCapsule(a, b, margin, m);
    case K::Sphere:
        if (b.kind == K::Sphere) return sphereSphere(a.center, a.radius, b.center, b.radius, margin, m);
        if (b.kind == K::Box) {
            if (!boxSphere(b, a.center, a.radius, margin, m)) return false;
            flip(m);
            return true;
        }
        // The helper's normal goes from capsule to sphere, here from b to a, so it is reversed to
        // run from a to b.
        if (!capsuleSphere(b, a.center, a.radius, margin, m)) return false;
        flip(m);
        return true;
    case K::Capsule:
        if (b.kind == K::Capsule) return capsuleCapsule(a, b, margin, m);
        if (b.kind == K::Sphere) return capsuleSphere(a, b.center, b.radius, margin, m);
        if (!boxCapsule(b, a, margin, m)) return false;
        flip(m);
        return true;
    }
    return false;
}

} // namespace eng
