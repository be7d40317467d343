// Path and sampling costs on town-sized road meshes: a 6 x 6 and a 12 x 12 grid of blocks, each with
// its 8 m road loop (288 and 1,152 polygons), the way the traffic uses them.
//
// When Recast/Detour is installed (Debian's librecast-dev, found by CMake), the same meshes, trips and
// points are run through Detour as well, so each of our timings has an anchor beside it ("ours/..." and
// "detour/..."), and BM_PathLengths compares the two libraries' paths trip by trip.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/nav/nav_agent_state.h"
#include "engine/nav/nav_query.h"
#include "engine/nav/road_mesh.h"

#ifdef SCRAP_HAVE_DETOUR
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#endif

namespace {

using namespace eng;

// A block and the road on both sides of it take 40 + 2 * 8 = 56 m, the pitch that townSpan
// multiplies.
constexpr float kBlock = 40, kRoad = 8;
// Town fills each of its trip and point lists to this length, so BM_PathLengths can index from, to
// and nearTo with one counter.
constexpr int kTrips = 1024;

std::vector<NavPolygon> townPolygons(int blocks) {
    return roadLoopGrid({0, 0}, blocks, blocks, {kBlock, kBlock}, kRoad);
}

// Six blocks span 6 * 56 = 336 m. The random draws in town() start at -kRoad, so they cover 344 m
// along each axis.
float townSpan(int blocks) {
    return static_cast<float>(blocks) * (kBlock + 2 * kRoad);
}

// One town: its mesh and the trips every run measures, drawn once so ours and Detour's do the same work.
struct Town {
    // Kept after the mesh is built because buildDetour starts from the same loose polygons.
    std::vector<NavPolygon> polygons;
    NavMesh mesh;
    std::vector<Vec3> from, to; // across town
    std::vector<Vec3> nearTo;   // the wandering car's trip: a road point within 25 m of `from`
    std::vector<Vec3> points;   // points to sample, on and off the roads
};

// Builds a town on first request and keeps it until the program ends, so the returned reference
// stays valid and later benchmarks reuse the same trips. The fixed seeds repeat the draws from run
// to run. The map has no lock, so benchmarks must call this from one thread.
const Town& town(int blocks) {
    static std::map<int, std::unique_ptr<Town>> towns;
    auto& t = towns[blocks];
    if (t) return *t;
    t = std::make_unique<Town>();
    t->polygons = townPolygons(blocks);
    t->mesh = NavMesh::build(t->polygons).mesh;
    const float span = townSpan(blocks);
    Random rng(42);
    // Draws until enough pairs are found. A pair is dropped whole when either end has no mesh
    // within reach, which keeps from and to in step.
    while (t->from.size() < kTrips) {
        Vec3 a(rng.range(-kRoad, span), 0, rng.range(-kRoad, span));
        Vec3 b(rng.range(-kRoad, span), 0, rng.range(-kRoad, span));
        auto ha = t->mesh.samplePosition(a, 30), hb = t->mesh.samplePosition(b, 30);
        if (!ha || !hb) continue;
        t->from.push_back(ha->position);
        t->to.push_back(hb->position);
    }
    // The nearby trips and the sample points have generators of their own, so changing how one
    // list is drawn leaves the others as they were.
    Random near(3);
    for (Vec3 from : t->from) {
        // The search is limited to area 0. When it finds nothing the car's own position goes in, a
        // trip of no length, so nearTo stays parallel to from.
        auto hit = t->mesh.samplePosition(from + near.insideUnitSphere() * 25.0f, 25, navAreaBit(0));
        t->nearTo.push_back(hit ? hit->position : from);
    }
    Random pts(5);
    for (int i = 0; i < kTrips; ++i)
        t->points.emplace_back(pts.range(-kRoad, span), pts.range(-5.0f, 5.0f), pts.range(-kRoad, span));
    return *t;
}

// The radius is the clearance our paths keep from the road's edge. The timed runs pay for it,
// while BM_PathLengths passes a default filter so that the lengths can be compared with Detour's.
NavFilter gameFilter() {
    NavFilter f;
    f.radius = 1;
    return f;
}

// ---- ours ----

void runOursPaths(benchmark::State& state, const std::vector<Vec3>& from, const std::vector<Vec3>& to,
                  const NavMesh& mesh) {
    // The query and the path live outside the loop, so constructing them is not timed.
    NavQuery query;
    NavPath path;
    const NavFilter filter = gameFilter();
    std::size_t i = 0, corners = 0;
    for (auto _ : state) {
        query.findPath(mesh, from[i], to[i], path, filter);
        corners += path.corners.size();
        benchmark::DoNotOptimize(path.corners.data());
        // After trip 1023 the index returns to 0, so a long run spreads its queries evenly over
        // the trips instead of timing one lucky route.
        i = (i + 1) % from.size();
    }
    state.counters["polygons"] = mesh.polygonCount();
    // The average corner count stands beside the same counter in runDetourPaths. A wide gap
    // between the two would mean that the timings compare different work.
    state.counters["corners/query"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}

void BM_OursPathAcross(benchmark::State& state) {
    // The town is fetched before the timed loop starts, so building it on the first call does not
    // enter the figures.
    const Town& t = town(static_cast<int>(state.range(0)));
    runOursPaths(state, t.from, t.to, t.mesh);
}
BENCHMARK(BM_OursPathAcross)->ArgName("blocks")->Arg(6)->Arg(12);

void BM_OursPathNearby(benchmark::State& state) {
    const Town& t = town(static_cast<int>(state.range(0)));
    runOursPaths(state, t.from, t.nearTo, t.mesh);
}
BENCHMARK(BM_OursPathNearby)->ArgName("blocks")->Arg(6)->Arg(12);

void BM_OursSamplePosition(benchmark::State& state) {
    const Town& t = town(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.mesh.samplePosition(t.points[i], 5, navAreaBit(0)));
        i = (i + 1) % t.points.size();
    }
}
BENCHMARK(BM_OursSamplePosition)->ArgName("blocks")->Arg(6)->Arg(12);

// The polygons are laid out once, outside the timing. The built mesh is a temporary that dies in
// each iteration, so its destruction is timed along with the build.
void BM_OursBuildMesh(benchmark::State& state) {
    auto polys = townPolygons(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMesh::build(polys));
}
BENCHMARK(BM_OursBuildMesh)->ArgName("blocks")->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

// A town's traffic: cars driving and picking a new target whenever they arrive.
void BM_StepAgents(benchmark::State& state) {
    // The argument is the number of cars. They share one query and one generator, and run on the 6
    // x 6 town.
    const Town& t = town(6);
    const NavMesh& mesh = t.mesh;
    NavQuery query;
    Random rng(9);
    std::vector<NavAgentState> cars(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < cars.size(); ++i) {
        cars[i].settings.speed = 5;
        cars[i].enable(mesh, t.from[i % t.from.size()]);
    }
    for (auto _ : state) {
        for (NavAgentState& car : cars) {
            // A car that has arrived gets its next target before it moves, so the path searches
            // are part of the measured time and fall on whichever iterations the arrivals do.
            if (car.remainingDistance() <= car.settings.stoppingDistance) {
                auto hit =
                    mesh.samplePosition(car.position() + rng.insideUnitSphere() * 25.0f, 25, navAreaBit(0));
                // A car with no road point near its random pick is sent to the origin.
                car.setDestination(mesh, query, hit ? hit->position : kZero3);
            }
            car.step(mesh, 1.0f / 60);
        }
    }
    // Items are car steps: with 200 cars one iteration counts 200. The rates for 50 and 200 cars
    // therefore show whether the cost per car stays level.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepAgents)->Arg(50)->Arg(200);

#ifdef SCRAP_HAVE_DETOUR
// ---- Detour, on the same polygons ----

constexpr float kCell = 0.25f, kCellHeight = 0.1f;
// The larger town has 1,152 polygons, so 4,096 search nodes are enough to visit each one. The
// corridor and corner limits size the arrays in DetourPath, and Detour cuts its output at them.
constexpr int kMaxNodes = 4096, kMaxCorridor = 1024, kMaxCorners = 256;

// Owns both Detour objects, hence no copying: two owners would free them twice. Either pointer may
// still be null, which lets buildDetour drop a half-made mesh by returning.
struct DetourMesh {
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    DetourMesh() = default;
    DetourMesh(const DetourMesh&) = delete;
    DetourMesh& operator=(const DetourMesh&) = delete;
    ~DetourMesh() {
        // The query refers to the mesh, so it goes first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

// Detour's whole way from loose polygons to a mesh it can search: quantise the corners, weld them and
// find the shared edges (Recast's merge), lay out the tile, load it.
std::unique_ptr<DetourMesh> buildDetour(const std::vector<NavPolygon>& polys) {
    // Recast stores polygons in slots of equal width, so the widest polygon sets nvp for the whole
    // mesh.
    int nvp = 3, nverts = 0;
    Vec3 lo = polys[0].points[0], hi = lo;
    for (const NavPolygon& p : polys) {
        nvp = std::max(nvp, static_cast<int>(p.points.size()));
        nverts += static_cast<int>(p.points.size());
        for (Vec3 v : p.points)
            lo = glm::min(lo, v), hi = glm::max(hi, v);
    }
    // The margin keeps the quantised coordinates above zero, as unsigned shorts need: the lowest
    // corner lands on cell 1 / 0.25 = 4. It also gives a flat town some height in its bounds.
    lo -= Vec3(1), hi += Vec3(1);
    // Each polygon has 2 * nvp entries, first its corner indices and then its neighbours, with
    // 0xffff for an empty one. The flags are 1 because Detour's default filter refuses a polygon
    // whose flags are 0.
    std::vector<unsigned short> verts, srcPolys(polys.size() * 2 * nvp, 0xffff), regs(polys.size(), 0),
        flags(polys.size(), 1);
    std::vector<unsigned char> areas(polys.size(), 0);
    verts.reserve(static_cast<std::size_t>(nverts) * 3);
    for (std::size_t i = 0; i < polys.size(); ++i) {
        // Recast winds its polygons the other way round from ours.
        const auto& pts = polys[i].points;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            Vec3 v = pts[pts.size() - 1 - k];
            // Corners are numbered as they are pushed, with none shared yet, so after a first
            // polygon of four corners the second starts at index 4. The total must stay below
            // 0xffff, which marks an empty slot.
            srcPolys[i * 2 * nvp + k] = static_cast<unsigned short>(verts.size() / 3);
            // With lo.x at -9, a corner at x = 10 becomes 19 / 0.25 = cell 76. Rounding to the
            // nearest cell also brings together corners that differ by a hair: 10.1 gives 76.4,
            // which is cell 76 too.
            verts.push_back(static_cast<unsigned short>(std::lround((v.x - lo.x) / kCell)));
            verts.push_back(static_cast<unsigned short>(std::lround((v.y - lo.y) / kCellHeight)));
            verts.push_back(static_cast<unsigned short>(std::lround((v.z - lo.z) / kCell)));
        }
        areas[i] = static_cast<unsigned char>(polys[i].area);
    }
    rcPolyMesh loose;
    loose.verts = verts.data();
    loose.polys = srcPolys.data();
    loose.regs = regs.data();
    loose.flags = flags.data();
    loose.areas = areas.data();
    loose.nverts = nverts;
    loose.npolys = loose.maxpolys = static_cast<int>(polys.size());
    loose.nvp = nvp;
    loose.cs = kCell;
    loose.ch = kCellHeight;
    std::copy(&lo.x, &lo.x + 3, loose.bmin);
    std::copy(&hi.x, &hi.x + 3, loose.bmax);
    rcPolyMesh* looseList[] = {&loose};
    rcPolyMesh merged;
    rcContext ctx(false);
    // Merging a list of one mesh is done for its side effects: equal corners become one vertex,
    // and polygons that share two vertices become neighbours. Without those links Detour could not
    // leave the polygon it starts in.
    const bool ok = rcMergePolyMeshes(&ctx, looseList, 1, merged);
    // This has to come before the early return, because the destructor of rcPolyMesh frees
    // whatever the pointers still hold.
    loose.verts = loose.polys = loose.regs = loose.flags = nullptr; // the vectors own them
    loose.areas = nullptr;
    if (!ok) return nullptr;

    // Zeroed, so there are no off-mesh links and no detail mesh; Detour then makes its height
    // triangles from the polygons themselves.
    dtNavMeshCreateParams params{};
    params.verts = merged.verts;
    params.vertCount = merged.nverts;
    params.polys = merged.polys;
    params.polyFlags = merged.flags;
    params.polyAreas = merged.areas;
    params.polyCount = merged.npolys;
    params.nvp = merged.nvp;
    params.walkableHeight = 2;
    // Zero because the polygons are the full road, not shrunk for an agent.
    params.walkableRadius = 0;
    params.walkableClimb = 0.3f;
    params.cs = kCell;
    params.ch = kCellHeight;
    // The tree lets findNearestPoly skip most of the tile instead of testing its polygons one by
    // one.
    params.buildBvTree = true;
    std::copy(merged.bmin, merged.bmin + 3, params.bmin);
    std::copy(merged.bmax, merged.bmax + 3, params.bmax);
    unsigned char* data = nullptr;
    int size = 0;
    // Detour copies what it needs into data, so merged can be freed on return. It refuses polygons
    // of more than six corners, and the build then ends in null.
    if (!dtCreateNavMeshData(&params, &data, &size)) return nullptr;
    auto out = std::make_unique<DetourMesh>();
    out->nav = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh takes over data once init succeeds. On failure it is still
    // ours to free.
    if (dtStatusFailed(out->nav->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    out->query = dtAllocNavMeshQuery();
    if (dtStatusFailed(out->query->init(out->nav, kMaxNodes))) return nullptr;
    return out;
}

// Builds each Detour town once, from the polygons cached in town(). A failed build leaves null in
// the map and is tried again on the next call. The query inside holds search state, so one mesh
// cannot serve two threads at once.
const DetourMesh* detourTown(int blocks) {
    static std::map<int, std::unique_ptr<DetourMesh>> meshes;
    auto& m = meshes[blocks];
    if (!m) m = buildDetour(town(blocks).polygons);
    return m.get();
}

// What our findPath does in one call: put both ends on the mesh, search, pull the corridor tight.
struct DetourPath {
    dtPolyRef corridor[kMaxCorridor];
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    bool ok = false;

    // Clears the old result first, so a trip that fails early reports no corners instead of those
    // of the trip before.
    void find(const DetourMesh& m, Vec3 from, Vec3 to) {
        // Half extents of the search box. The trip ends already lie on our mesh, so this mostly
        // has to absorb the shift from rounding to cells.
        static const float snap[3] = {5, 5, 5};
        dtQueryFilter filter;
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        cornerCount = 0;
        ok = false;
        m.query->findNearestPoly(&from.x, snap, &filter, &a, pa);
        m.query->findNearestPoly(&to.x, snap, &filter, &b, pb);
        if (!a || !b) return;
        int n = 0;
        m.query->findPath(a, b, pa, pb, &filter, corridor, &n, kMaxCorridor);
        if (n == 0) return;
        float end[3] = {pb[0], pb[1], pb[2]};
        // When the corridor stops short of the target polygon, the end moves to the nearest point
        // of the last polygon reached, since the corners must be pulled within the corridor.
        if (corridor[n - 1] != b) m.query->closestPointOnPoly(corridor[n - 1], pb, end, nullptr);
        m.query->findStraightPath(pa, end, corridor, n, corners, nullptr, nullptr, &cornerCount, kMaxCorners);
        ok = cornerCount > 0;
    }
    // Adds up the straight pieces between corners: (0,0,0), (3,0,4), (3,0,10) gives 5 + 6 = 11.
    // Fewer than two corners give 0.
    float length() const {
        float sum = 0;
        for (int i = 1; i < cornerCount; ++i)
            sum += std::sqrt(std::pow(corners[3 * i] - corners[3 * i - 3], 2.0f) +
                             std::pow(corners[3 * i + 1] - corners[3 * i - 2], 2.0f) +
                             std::pow(corners[3 * i + 2] - corners[3 * i - 1], 2.0f));
        return sum;
    }
};

void runDetourPaths(benchmark::State& state, const std::vector<Vec3>& from, const std::vector<Vec3>& to,
                    int blocks) {
    const DetourMesh* m = detourTown(blocks);
    if (!m) {
        state.SkipWithError("Detour did not build the town");
        return;
    }
    // On the heap because the corridor and corner arrays take several kilobytes.
    auto path = std::make_unique<DetourPath>();
    std::size_t i = 0, corners = 0;
    for (auto _ : state) {
        path->find(*m, from[i], to[i]);
        corners += static_cast<std::size_t>(path->cornerCount);
        benchmark::DoNotOptimize(path->corners);
        i = (i + 1) % from.size();
    }
    state.counters["corners/query"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}

void BM_DetourPathAcross(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    runDetourPaths(state, town(blocks).from, town(blocks).to, blocks);
}
BENCHMARK(BM_DetourPathAcross)->ArgName("blocks")->Arg(6)->Arg(12);

void BM_DetourPathNearby(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    runDetourPaths(state, town(blocks).from, town(blocks).nearTo, blocks);
}
BENCHMARK(BM_DetourPathNearby)->ArgName("blocks")->Arg(6)->Arg(12);

void BM_DetourSamplePosition(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const Town& t = town(blocks);
    const DetourMesh* m = detourTown(blocks);
    // Matches the reach of 5 that BM_OursSamplePosition asks for, though Detour searches a box
    // with these half extents.
    static const float snap[3] = {5, 5, 5};
    dtQueryFilter filter;
    std::size_t i = 0;
    for (auto _ : state) {
        dtPolyRef ref = 0;
        float p[3];
        m->query->findNearestPoly(&t.points[i].x, snap, &filter, &ref, p);
        benchmark::DoNotOptimize(ref);
        i = (i + 1) % t.points.size();
    }
}
BENCHMARK(BM_DetourSamplePosition)->ArgName("blocks")->Arg(6)->Arg(12);

// Times the whole of buildDetour, from quantising to the loaded query, and the freeing of the
// result, as BM_OursBuildMesh does for ours.
void BM_DetourBuildMesh(benchmark::State& state) {
    auto polys = townPolygons(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildDetour(polys));
}
BENCHMARK(BM_DetourBuildMesh)->ArgName("blocks")->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

// Not a timing: every trip's length from both libraries, with no clearance (Detour keeps none; its
// meshes come shrunk by the agent's radius). ratio = ours / Detour's.
void BM_PathLengths(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const Town& t = town(blocks);
    const DetourMesh* m = detourTown(blocks);
    NavQuery query;
    NavPath ours;
    auto theirs = std::make_unique<DetourPath>();
    double sumOurs = 0, sumTheirs = 0, worst = 0;
    int worstTrip = -1, longer = 0, shorter = 0;
    float worstOurs = 0, worstTheirs = 0;
    for (auto _ : state) {
        // Starting afresh in each iteration keeps the counters those of a single pass over the
        // trips, whatever the iteration count.
        sumOurs = sumTheirs = worst = 0;
        longer = shorter = 0;
        for (int trip = 0; trip < kTrips; ++trip) {
            query.findPath(t.mesh, t.from[trip], t.to[trip], ours, NavFilter{});
            theirs->find(*m, t.from[trip], t.to[trip]);
            if (ours.status != NavPathStatus::Complete || !theirs->ok) {
                state.SkipWithError(("trip " + std::to_string(trip) + " found no path").c_str());
                return;
            }
            const float a = ours.length(), b = theirs->length();
            sumOurs += a;
            sumTheirs += b;
            // Lengths within 0.01 % count as equal: against 100 m, only a path over 100.01 m is
            // longer and only one under 99.99 m is shorter.
            longer += a > b * 1.0001f;
            shorter += a < b * 0.9999f;
            // A trip whose ends coincide has no length to divide by, so it counts as a match.
            const double ratio = b > 0 ? a / b : 1;
            if (ratio > worst) worst = ratio, worstTrip = trip, worstOurs = a, worstTheirs = b;
        }
    }
    // A ratio of totals, so long trips weigh more: 100 m against 100 m and 12 m against 10 m give
    // 112 / 110 = 1.018, not the 1.1 that averaging the two ratios would.
    state.counters["mean_ratio"] = sumOurs / sumTheirs;
    state.counters["worst_ratio"] = worst;
    state.counters["worst_trip"] = worstTrip;
    state.counters["trips_longer"] = longer;
    state.counters["trips_shorter"] = shorter;
    char label[160];
    std::snprintf(label, sizeof label, "worst (%.1f,%.1f)->(%.1f,%.1f): %.2f m vs %.2f m",
                  t.from[worstTrip].x, t.from[worstTrip].z, t.to[worstTrip].x, t.to[worstTrip].z, worstOurs,
                  worstTheirs);
    state.SetLabel(label);
}
// One pass is enough, since the trips are fixed and the counters matter here, not the time.
BENCHMARK(BM_PathLengths)->ArgName("blocks")->Arg(6)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
