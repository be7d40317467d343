// Path and sampling costs on a town-sized road mesh: a 6 x 6 grid of blocks, each with its 8 m road
// loop (288 polygons), the way the traffic uses it.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/nav/nav_agent_state.h"
#include "engine/nav/nav_query.h"
#include "engine/nav/road_mesh.h"

namespace {

using namespace eng;

// The grid call takes these as the block's side and the road's width, and the sampling ranges
// below are worked out from the same two numbers, so change them here and nowhere else.
constexpr float kBlock = 40, kRoad = 8;

// The mesh is a function-local static: the first call builds it and later calls share it.
// Benchmarks that use it fetch it before their timed loop, which keeps the build out of their
// figures.
const NavMesh& town() {
    static NavMesh mesh = NavMesh::build(roadLoopGrid({0, 0}, 6, 6, {kBlock, kBlock}, kRoad)).mesh;
    return mesh;
}

// Trips between random road points anywhere in town, drawn once so every run measures the same work.
struct Trips {
    // Parallel lists: trip i goes from from[i] to to[i], so both must keep the same length.
    std::vector<Vec3> from, to;
};

const Trips& trips() {
    static Trips t = [] {
        Trips out;
        Random rng(42);
        // Six blocks, with the road width counted twice for each: 6 * (40 + 16) = 336. Points are
        // drawn between -8 and 336 on x and z.
        const float span = 6 * (kBlock + 2 * kRoad);
        while (out.from.size() < 1024) {
            Vec3 a(rng.range(-kRoad, span), 0, rng.range(-kRoad, span));
            Vec3 b(rng.range(-kRoad, span), 0, rng.range(-kRoad, span));
            auto ha = town().samplePosition(a, 30), hb = town().samplePosition(b, 30);
            // A pair counts only when both ends found a spot on the mesh. Dropping the whole pair
            // keeps the two lists in step, and the loop draws again until 1,024 trips are in.
            if (!ha || !hb) continue;
            out.from.push_back(ha->position);
            out.to.push_back(hb->position);
        }
        return out;
    }();
    return t;
}

void BM_FindPathAcrossTown(benchmark::State& state) {
    const NavMesh& mesh = town();
    const Trips& t = trips();
    NavQuery query;
    NavPath path;
    NavFilter filter;
    filter.radius = 1;
    std::size_t i = 0, corners = 0;
    for (auto _ : state) {
        query.findPath(mesh, t.from[i], t.to[i], path, filter);
        corners += path.corners.size();
        benchmark::DoNotOptimize(path.corners.data());
        // Wraps round the 1,024 trips, so the loop can run for any number of iterations.
        i = (i + 1) % t.from.size();
    }
    state.counters["polygons"] = mesh.polygonCount();
    state.counters["corners/query"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindPathAcrossTown);

// The wandering car's trip: a random point within 25 m of where it stands.
void BM_FindPathNearby(benchmark::State& state) {
    const NavMesh& mesh = town();
    const Trips& t = trips();
    Random rng(3);
    std::vector<Vec3> to;
    // Targets are worked out before timing, in the order of the starts, so to[i] belongs to
    // t.from[i]. If the sampling misses, the start itself becomes the target and the list keeps
    // its length.
    for (Vec3 from : t.from) {
        auto hit = mesh.samplePosition(from + rng.insideUnitSphere() * 25.0f, 25, navAreaBit(0));
        to.push_back(hit ? hit->position : from);
    }
    NavQuery query;
    NavPath path;
    NavFilter filter;
    filter.radius = 1;
    std::size_t i = 0;
    for (auto _ : state) {
        query.findPath(mesh, t.from[i], to[i], path, filter);
        benchmark::DoNotOptimize(path.corners.data());
        i = (i + 1) % t.from.size();
    }
}
BENCHMARK(BM_FindPathNearby);

void BM_SamplePosition(benchmark::State& state) {
    const NavMesh& mesh = town();
    Random rng(5);
    const float span = 6 * (kBlock + 2 * kRoad);
    std::vector<Vec3> points;
    for (int i = 0; i < 1024; ++i)
        points.emplace_back(rng.range(-kRoad, span), rng.range(-5.0f, 5.0f), rng.range(-kRoad, span));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.samplePosition(points[i], 25, navAreaBit(0)));
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_SamplePosition);

// A town's traffic: cars driving and picking a new target whenever they arrive.
void BM_StepAgents(benchmark::State& state) {
    const NavMesh& mesh = town();
    const Trips& t = trips();
    NavQuery query;
    Random rng(9);
    std::vector<NavAgentState> cars(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < cars.size(); ++i) {
        cars[i].settings.speed = 5;
        cars[i].enable(mesh, t.from[i % t.from.size()]);
    }
    for (auto _ : state) {
        for (NavAgentState& car : cars) {
            // A car that has arrived samples a new target around its present position, and falls
            // back to the origin when nothing is found. The cost of choosing and planning is
            // therefore part of the timed step.
            if (car.remainingDistance() <= car.settings.stoppingDistance) {
                auto hit =
                    mesh.samplePosition(car.position() + rng.insideUnitSphere() * 25.0f, 25, navAreaBit(0));
                car.setDestination(mesh, query, hit ? hit->position : kZero3);
            }
            car.step(mesh, 1.0f / 60);
        }
    }
    // One item is one car stepped once, so the rates for 50 and 200 cars can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepAgents)->Arg(50)->Arg(200);

void BM_BuildTownMesh(benchmark::State& state) {
    // The polygons are laid out once, outside the loop, so that the timing covers the build alone.
    auto polys = roadLoopGrid({0, 0}, 6, 6, {kBlock, kBlock}, kRoad);
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMesh::build(polys));
}
BENCHMARK(BM_BuildTownMesh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
