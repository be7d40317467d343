#include "game/economy/houses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "game/core/reduced_motion.h"

namespace game {

namespace {

// The rise overshoots the footprint a little before it settles; a mover set down beside the
// house keeps this much more room.
constexpr float kRiseOvershoot = 1.1f;
constexpr float kClearance = 0.05f;

eng::Vec3 flat(eng::Vec3 v) {
    return eng::Vec3(v.x, 0, v.z);
}

// Whether the mover, shifted by `shift`, would stand clear of every solid but its own. Tested a
// little above where it stands, so the ground it stands on does not count.
bool standsFree(const eng::PhysicsService& physics, const eng::CharacterMover& mover, eng::Vec3 shift) {
    const eng::Transform& t = mover.transform();
    const eng::Vec3 middle = t.position() + shift + t.rotation() * mover.center() + eng::Vec3(0, 0.1f, 0);
    const float reach = std::max(mover.height() / 2 - mover.radius(), 0.0f);
    const eng::WorldShape capsule = eng::WorldShape::capsule(middle - eng::Vec3(0, reach, 0),
                                                             middle + eng::Vec3(0, reach, 0), mover.radius());
    std::vector<eng::VolumeId> hits;
    physics.world().overlapShape(capsule, ~0u, hits, eng::QueryTriggers::Ignore);
    for (eng::VolumeId id : hits) {
        const eng::Volume* v = physics.volumeOf(id);
        if (v && &v->transform() != &t && !v->transform().isChildOf(t)) return false;
    }
    return true;
}

// Moves the mover out of the wall's footprint (an upright box, however tall it grows) to the
// nearest side it can stand on; with every side taken, to the nearest one all the same.
// Whether it had to.
bool stepOut(const eng::PhysicsService& physics, eng::CharacterMover& mover, const eng::BoxVolume& wall) {
    const eng::Transform& w = wall.transform();
    const eng::Vec3 scale = w.lossyScale();
    const eng::Vec3 c = w.transformPoint(wall.center());
    eng::Vec3 across = flat(w.rotation() * eng::Vec3(1, 0, 0));
    across = glm::length(across) > 1e-4f ? glm::normalize(across) : eng::Vec3(1, 0, 0);
    const eng::Vec3 along(-across.z, 0, across.x);
    eng::Transform& t = mover.transform();
    const eng::Vec3 d = flat(t.position() + t.rotation() * mover.center() - c);
    const float x = glm::dot(d, across), z = glm::dot(d, along);
    const float reachX = std::abs(wall.size().x * scale.x) / 2 * kRiseOvershoot + mover.radius() + kClearance;
    const float reachZ = std::abs(wall.size().z * scale.z) / 2 * kRiseOvershoot + mover.radius() + kClearance;
    if (std::abs(x) >= reachX || std::abs(z) >= reachZ) return false;
    std::array<eng::Vec3, 4> ways = {across * (reachX - x), across * (-reachX - x), along * (reachZ - z),
                                     along * (-reachZ - z)};
    // Stable: two ways of one length keep their order, the same in every standard library.
    std::stable_sort(ways.begin(), ways.end(),
                     [](eng::Vec3 a, eng::Vec3 b) { return glm::length(a) < glm::length(b); });
    eng::Vec3 shift = ways[0];
    for (const eng::Vec3& way : ways)
        if (standsFree(physics, mover, way)) {
            shift = way;
            break;
        }
    t.setPosition(t.position() + shift);
    return true;
}

} // namespace

void HousesController::start() {
    eng::startRoutine(*this, BuildingsBuild());
}

eng::Routine HousesController::BuildingsBuild() {
    co_await eng::WaitSeconds{1.2f};
    // The count is read each round: houses added meanwhile rise too.
    for (int i = 0; i < transform().childCount(); ++i) {
        // With five houses the last one rises about 2 s after the start: 1.2 s plus four gaps of
        // 0.2 s.
        transform().child(i).object().setActive(true);
        co_await eng::WaitSeconds{0.2f};
    }
}

void HouseRandomizer::start() {
    const int n = transform().childCount();
    if (n == 0) {
        eng::log::error("HouseRandomizer " + object().name() + " has no looks to show");
    } else {
        const int index = engine().random().range(0, n - 1);
        eng::Object& look = transform().child(index).object();
        look.setActive(true);
        ClearFootprint(look);
    }
    if (VirtualCamera) virtualCameraNoise = eng::Ref<eng::CameraNoise>(VirtualCamera->noise());
}

void HouseRandomizer::ClearFootprint(const eng::Object& look) {
    std::vector<const eng::BoxVolume*> walls;
    for (const eng::BoxVolume* b : look.getComponentsInChildren<eng::BoxVolume>())
        if (!b->isTrigger() && b->enabled()) walls.push_back(b);
    if (walls.empty()) return;
    const eng::PhysicsService& physics = engine().service<eng::PhysicsService>();
    for (eng::CharacterMover* mover : scene().findAll<eng::CharacterMover>())
        for (const eng::BoxVolume* wall : walls)
            if (stepOut(physics, *mover, *wall)) {
                const eng::Transform* group = transform().parent();
                eng::log::info("A house rising at " + (group ? group->object().name() + "/" : std::string()) +
                               object().name() + " set " + mover->object().name() + " down beside it");
            }
}

eng::Routine HouseRandomizer::Shake() {
    // A house without a camera has nothing to shake.
    if (!virtualCameraNoise) co_return;
    virtualCameraNoise->setAmplitudeGain(ReducedMotion::of(engine()).shake(ShakeAmplitude));
    co_await eng::WaitSeconds{1.0f};
    if (virtualCameraNoise) virtualCameraNoise->setAmplitudeGain(0);
}

} // namespace game
