/*
 * Holds the scene's mesh, rebuilds it on demand and moves the agents once a frame. Adding or
 * removing a source only marks the mesh dirty; the next call of mesh() gathers all polygons and
 * builds once, however many changes there were. A failed build leaves the old mesh in use and
 * names the source the bad polygon came from.
 */
#include "engine/nav/nav_world.h"

#include "engine/core/log.h"
#include "engine/nav/nav_components.h"

namespace eng {

NavWorld::NavWorld(Engine& engine) : engine_(engine) {}

std::optional<std::string> NavWorld::setPolygons(std::vector<NavPolygon> polygons) {
    // After the swap the parameter holds the old polygons, so a failed build can be undone by
    // swapping back.
    std::swap(codePolygons_, polygons);
    auto error = rebuild();
    if (error) std::swap(codePolygons_, polygons);
    return error;
}

std::optional<std::string> NavWorld::rebuild() {
    // Cleared before building, so a failing set of sources is not retried on every mesh() call,
    // only after the next change.
    dirty_ = false;
    std::vector<NavPolygon> all = codePolygons_;
    struct Range {
        std::size_t first;
        const NavMeshSource* source;
    };
    std::vector<Range> ranges;
    auto fail = [](std::string message) {
        log::error(message);
        return std::optional<std::string>(std::move(message));
    };
    std::optional<std::string> problem;
    sources_.forEach([&](const NavMeshSource& source) {
        if (problem) return;
        ranges.push_back({all.size(), &source});
        if (auto p = source.appendPolygons(all))
            problem = "navigation mesh not rebuilt: '" + source.object().name() + "': " + *p;
    });
    if (problem) return fail(*problem);
    NavMeshBuild build = NavMesh::build(all);
    if (!build.ok()) {
        std::string where = "polygons given by code";
        std::size_t index = static_cast<std::size_t>(build.badPolygon);
        // The last range starting at or before the bad index owns it: with sources starting at 3
        // and 5, polygon 6 is polygon 1 of the second. An index below all ranges belongs to the
        // code's polygons.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            if (build.badPolygon >= 0 && index >= it->first) {
                where = "'" + it->source->object().name() + "'";
                index -= it->first;
                break;
            }
        // Cuts the builder's prefix with its overall index, as the index within the source is put
        // in instead.
        std::string what = build.error.substr(build.error.find(": ") + 2);
        if (build.badPolygon >= 0) what = "polygon " + std::to_string(index) + " " + what;
        return fail("navigation mesh not rebuilt: " + where + ": " + what);
    }
    mesh_ = std::move(build.mesh);
    return std::nullopt;
}

const NavMesh& NavWorld::mesh() {
    if (dirty_) rebuild();
    return mesh_;
}

std::optional<NavHit> NavWorld::samplePosition(Vec3 p, float maxDistance, std::uint32_t areaMask) {
    return mesh().samplePosition(p, maxDistance, areaMask);
}

NavPathStatus NavWorld::findPath(Vec3 start, Vec3 end, NavPath& path, const NavFilter& filter) {
    return query_.findPath(mesh(), start, end, path, filter);
}

void NavWorld::onStage(Stage stage) {
    // After the behaviours' frame notifications, so a destination set this frame is walked this frame.
    if (stage != Stage::Routines) return;
    const float dt = engine_.time().deltaTime;
    agents_.forEach([&](NavAgent& agent) { agent.advance(*this, dt); });
}

void NavWorld::addAgent(NavAgent& agent) {
    agents_.add(agent);
}

void NavWorld::removeAgent(NavAgent& agent) {
    agents_.remove(agent);
}

void NavWorld::addSource(NavMeshSource& source) {
    sources_.add(source);
    dirty_ = true;
}

void NavWorld::removeSource(NavMeshSource& source) {
    sources_.remove(source);
    dirty_ = true;
}

} // namespace eng
