/*
 * Ties the walking state to scene objects and feeds mesh sources to the navigation world. Once a
 * frame the world calls advance, which copies the scene-set fields into the state, takes up
 * outside moves, steps, and writes the pose back to the object. An outside move is noticed by
 * comparing the object's position with the last one written, so the agent's own position writes
 * have to go through writeBack. Sources merely register; their polygons are fetched at the next
 * rebuild.
 */
#include "engine/nav/nav_components.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_world.h"
#include "engine/nav/road_mesh.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace eng {

// Called before enabling, planning and stepping, so a field changed at run time counts from the
// next of these calls on.
NavAgentSettings NavAgent::settingsNow() const {
    NavAgentSettings s;
    s.speed = speed;
    s.acceleration = acceleration;
    s.angularSpeed = angularSpeed;
    s.stoppingDistance = stoppingDistance;
    s.radius = radius;
    s.autoBraking = autoBraking;
    // The cast turns -1 into a mask with all 32 bits set, which lets every area through.
    s.areaMask = static_cast<std::uint32_t>(areaMask);
    s.placeDistance = placeDistance;
    return s;
}

// Off the mesh nothing is written and the object stays where it was put. With a base offset of 1,
// an agent standing at height 0.2 puts its object at 1.2.
void NavAgent::writeBack(bool turn) {
    if (!run_.state.onMesh()) return;
    if (updatePosition) {
        run_.written = run_.state.position() + Vec3(0, baseOffset, 0);
        transform().setPosition(run_.written);
    }
    if (updateRotation && turn) transform().setRotation(run_.state.rotation());
}

// Warns once per spell off the mesh; getting back on arms the warning again. An empty mesh neither
// warns nor uses up the warning, so it can still come once there are polygons.
void NavAgent::warnIfOffMesh(NavWorld& world) {
    if (run_.state.onMesh()) {
        run_.warned = false;
        return;
    }
    if (run_.warned || world.mesh().empty()) return;
    run_.warned = true;
    log::warning("NavAgent on '" + object().name() + "' is not close enough to the navigation mesh");
}

// Has to run before planning or stepping, or the agent would go on from its old place and
// writeBack would undo the push.
void NavAgent::followPushes(NavWorld& world) {
    if (!updatePosition || !run_.state.onMesh()) {
        // Off the mesh the agent waits where its object is, and tries again there.
        if (!run_.state.onMesh()) run_.state.nudge(world.mesh(), world.query(), transform().position());
        return;
    }
    Vec3 now = transform().position();
    // The limit is on the squared distance and comes to 1 mm: a shift of 0.5 mm gives 2.5e-7 and
    // is ignored, 2 mm gives 4e-6 and counts.
    float dx = now.x - run_.written.x, dz = now.z - run_.written.z;
    // Height is the mesh's business; only a shove across the ground counts.
    if (dx * dx + dz * dz > 1e-6f)
        run_.state.nudge(world.mesh(), world.query(), now - Vec3(0, baseOffset, 0));
}

// The settings go in before the state is enabled, because placing the agent depends on its place
// distance and area mask.
void NavAgent::onEnable() {
    NavWorld& world = engine().service<NavWorld>();
    world.addAgent(*this);
    run_.state.settings = settingsNow();
    run_.warned = false;
    run_.state.enable(world.mesh(), transform().position() - Vec3(0, baseOffset, 0), transform().rotation());
    writeBack(false);
    warnIfOffMesh(world);
}

void NavAgent::onDisable() {
    run_.state.disable();
    if (NavWorld* world = engine().findService<NavWorld>()) world->removeAgent(*this);
}

bool NavAgent::setDestination(Vec3 target) {
    if (!isActiveAndEnabled()) {
        log::warning("NavAgent on '" + object().name() +
                     "': a destination was set while the agent is disabled");
        return false;
    }
    if (!isFinite(target)) {
        log::warning("NavAgent on '" + object().name() + "': the destination is not a number");
        return false;
    }
    NavWorld& world = engine().service<NavWorld>();
    run_.state.settings = settingsNow();
    followPushes(world);
    bool ok = run_.state.setDestination(world.mesh(), world.query(), target);
    writeBack(false);
    warnIfOffMesh(world);
    return ok;
}

void NavAgent::resetPath() {
    run_.state.resetPath();
}

bool NavAgent::warp(Vec3 position) {
    if (!isActiveAndEnabled()) return false;
    NavWorld& world = engine().service<NavWorld>();
    // The state works at mesh height, so the offset comes off here and writeBack adds it again.
    // That write also updates the remembered position, which keeps the next frame from taking the
    // warp for a push.
    bool ok = run_.state.warp(world.mesh(), world.query(), position - Vec3(0, baseOffset, 0));
    writeBack(false);
    warnIfOffMesh(world);
    return ok;
}

void NavAgent::advance(NavWorld& world, float dt) {
    if (!isActiveAndEnabled()) return;
    run_.state.settings = settingsNow();
    followPushes(world);
    run_.state.step(world.mesh(), dt);
    Vec3 v = run_.state.velocity();
    // The object is turned just while the agent moves across the ground, so other code may turn it
    // while the agent stands.
    writeBack(v.x != 0 || v.z != 0);
    warnIfOffMesh(world);
}

void NavMeshSource::onEnable() {
    engine().service<NavWorld>().addSource(*this);
}

void NavMeshSource::onDisable() {
    if (NavWorld* world = engine().findService<NavWorld>()) world->removeSource(*this);
}

std::optional<std::string> NavRoadLoop::appendPolygons(std::vector<NavPolygon>& out) const {
    // The negated comparison also refuses NaN, which fails every comparison; isfinite then catches
    // infinity.
    if (!(width > 0) || !std::isfinite(width)) return "road width must be more than 0";
    if (!(blockSize.x > 0) || !(blockSize.y > 0) || !std::isfinite(blockSize.x) ||
        !std::isfinite(blockSize.y))
        return "block size must be more than 0 on both axes";
    // Only the object's position is used, not its rotation or scale. A 20 by 20 block centred on
    // (10, 5) runs from (0, -5) to (20, 15).
    Vec3 c = transform().position();
    Vec2 half = blockSize * 0.5f;
    appendRoadLoop(out, Vec2(c.x, c.z) - half, Vec2(c.x, c.z) + half, width, c.y, area);
    return std::nullopt;
}

// Corners are taken to world space but not checked here; the mesh build refuses a bad polygon and
// the world names this source in the error.
std::optional<std::string> NavSurface::appendPolygons(std::vector<NavPolygon>& out) const {
    NavPolygon poly;
    poly.area = area;
    for (Vec3 p : points)
        poly.points.push_back(transform().transformPoint(p));
    out.push_back(std::move(poly));
    return std::nullopt;
}

void registerNavTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registry()
        .add<NavAgent>("NavAgent")
        .field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("autoBraking", &NavAgent::autoBraking)
        .field("areaMask", &NavAgent::areaMask)
        .field("placeDistance", &NavAgent::placeDistance)
        .field("baseOffset", &NavAgent::baseOffset)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation);
    registry()
        .add<NavRoadLoop>("NavRoadLoop")
        .field("blockSize", &NavRoadLoop::blockSize)
        .field("width", &NavRoadLoop::width)
        .field("area", &NavRoadLoop::area);
    registry()
        .add<NavSurface>("NavSurface")
        .field("points", &NavSurface::points)
        .field("area", &NavSurface::area);
}

} // namespace eng
