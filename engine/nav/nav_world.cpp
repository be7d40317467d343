#include "engine/nav/nav_world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/nav/nav_components.h"

namespace eng {

NavWorld::NavWorld(Engine& engine) : engine_(engine) {}

std::optional<std::string> NavWorld::setPolygons(std::vector<NavPolygon> polygons) {
    std::swap(codePolygons_, polygons);
    auto error = rebuild();
    if (error) std::swap(codePolygons_, polygons);
    return error;
}

std::optional<std::string> NavWorld::rebuild() {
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
    for (const Ref<NavMeshSource>& ref : sources_) {
        const NavMeshSource* source = ref.get();
        if (!source) continue;
        ranges.push_back({all.size(), source});
        if (auto problem = source->appendPolygons(all))
            return fail("navigation mesh not rebuilt: '" + source->object().name() + "': " + *problem);
    }
    NavMeshBuild build = NavMesh::build(all);
    if (!build.ok()) {
        std::string where = "polygons given by code";
        std::size_t index = static_cast<std::size_t>(build.badPolygon);
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
            if (build.badPolygon >= 0 && index >= it->first) {
                where = "'" + it->source->object().name() + "'";
                index -= it->first;
                break;
            }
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
    for (std::size_t i = 0; i < agents_.size(); ++i)
        if (NavAgent* agent = agents_[i].get()) agent->advance(*this, dt);
    std::erase_if(agents_, [](const Ref<NavAgent>& r) { return !r; });
}

void NavWorld::addAgent(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), Ref<NavAgent>(agent)) == agents_.end())
        agents_.push_back(Ref<NavAgent>(agent));
}

void NavWorld::removeAgent(NavAgent& agent) {
    std::erase_if(agents_, [&](const Ref<NavAgent>& r) { return r.get() == &agent || !r; });
}

void NavWorld::addSource(NavMeshSource& source) {
    sources_.push_back(Ref<NavMeshSource>(source));
    dirty_ = true;
}

void NavWorld::removeSource(NavMeshSource& source) {
    std::erase_if(sources_, [&](const Ref<NavMeshSource>& r) { return r.get() == &source || !r; });
    dirty_ = true;
}

} // namespace eng
