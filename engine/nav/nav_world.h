#pragma once
// The engine's navigation service: the one navigation mesh of the scene, its queries, and the agents
// that walk on it. The mesh is made of the polygons code hands over plus those of every enabled
// navigation source in the scene (road loops, surfaces); it is rebuilt when they change, the next
// time anyone asks for it. Agents move once per frame, after the behaviours' frame notifications.

#include <optional>
#include <string>
#include <vector>

#include "engine/nav/nav_query.h"
#include "engine/nav/navmesh.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref_list.h"

namespace eng {

class NavAgent;
class NavMeshSource;

class NavWorld : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kNavigation;
    explicit NavWorld(Engine& engine);

    // Polygons made by code, kept beside the scene's sources. On a bad polygon the error is returned
    // (and logged) and nothing changes.
    std::optional<std::string> setPolygons(std::vector<NavPolygon> polygons);
    // A fresh build from the current sources; the error (also logged) when they do not make a mesh, in
    // which case the mesh stays as it was.
    std::optional<std::string> rebuild();

    const NavMesh& mesh();
    NavQuery& query() { return query_; }
    std::optional<NavHit> samplePosition(Vec3 p, float maxDistance, std::uint32_t areaMask = kNavAllAreas);
    NavPathStatus findPath(Vec3 start, Vec3 end, NavPath& path, const NavFilter& filter = {});

    void onStage(Stage stage) override;

    // For the components.
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    void addSource(NavMeshSource& source);
    void removeSource(NavMeshSource& source);

private:
    Engine& engine_;
    NavMesh mesh_;
    NavQuery query_;
    std::vector<NavPolygon> codePolygons_;
    RefList<NavMeshSource> sources_;
    RefList<NavAgent> agents_;
    bool dirty_ = false;
};

} // namespace eng
