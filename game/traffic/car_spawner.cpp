/*
 * Spawns cars as its own children and uses the child count to decide when. `StartRoutine` runs for
 * the spawner's whole life and refills whenever the count drops low enough, while `SpawnCars`
 * makes one batch and then closes the base entrance for five seconds. Both place cars through
 * `SpawnOne`.
 */
#include "game/traffic/car_spawner.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"

namespace game {

void CarSpawner::start() {
    maxCarsWillSpawn = carSpawnAmount * static_cast<int>(spawnPoint.size());
    eng::startRoutine(*this, StartRoutine());
}

void CarSpawner::SpawnOne(const eng::Ref<eng::Object>& place) {
    const eng::Object* prefab = carPrefab.get();
    const eng::Object* at = place.get();
    if (!prefab || !at) {
        eng::log::error("CarSpawner " + object().name() +
                        (prefab ? " has an empty spawn place" : " has no carPrefab"));
        return;
    }
    eng::Object& car =
        scene().instantiate(*prefab, at->transform().position(), eng::Quat(1, 0, 0, 0), nullptr);
    if (eng::Ref<eng::Object> fx =
            GameManager::instance->vfxManager.SpawnVfx("CarSpawn", car.transform().position()))
        fx->transform().setLocalScale(eng::Vec3(5));
    // Parenting makes the car count: both routines test `childCount()`, so a refill closes its own
    // gate.
    car.transform().setParent(&transform(), true);
}

eng::Routine CarSpawner::StartRoutine() {
    // The cars placed under the spawner come on one by one.
    for (int i = 0; i < transform().childCount(); ++i) {
        transform().child(i).object().setActive(true);
        co_await eng::WaitSeconds{0.1f};
    }
    for (;;) {
        // With `minCarAmountToStartSpawning` 2 the refill starts at 6 children or fewer, the four
        // non-cars included.
        co_await eng::WaitUntil{
            [this] { return transform().childCount() <= minCarAmountToStartSpawning + kOtherChildren; }};
        // A whole refill runs before the count is looked at again.
        for (const eng::Ref<eng::Object>& place : spawnPoint) {
            // Each car takes three intervals, so 2 places with 3 cars each and an interval of 0.5
            // need 9 seconds.
            for (int k = 0; k < carSpawnAmount; ++k) {
                co_await eng::WaitSeconds{2 * spawnInterval};
                SpawnOne(place);
                co_await eng::WaitSeconds{spawnInterval};
            }
        }
    }
}

// Not a coroutine itself: the handle is made at the call, while the spawner still exists, and the
// routine keeps no bare `this`.
eng::Routine CarSpawner::SpawnCars() {
    return SpawnCarsFor(eng::Ref<CarSpawner>(this));
}

eng::Routine CarSpawner::SpawnCarsFor(eng::Ref<CarSpawner> self) {
    if (self->transform().childCount() > kOtherChildren || !GameController::instance->enteredBase) co_return;
    // Copied, so a spawner changed meanwhile does not shift the loop under us.
    const std::vector<eng::Ref<eng::Object>> places = self->spawnPoint;
    for (const eng::Ref<eng::Object>& place : places) {
        for (int k = 0; self && k < self->carSpawnAmount; ++k) {
            co_await eng::WaitSeconds{2 * self->spawnInterval};
            // The spawner may have been destroyed during the wait.
            if (!self) co_return;
            self->SpawnOne(place);
            co_await eng::NextFrame{};
        }
    }
    co_await eng::WaitSeconds{5.0f};
    eng::Ref<eng::Object> entrance = GameController::instance ? GameController::instance->entrance : nullptr;
    if (entrance) entrance->setActive(false);
    co_await eng::WaitSeconds{5.0f};
    if (entrance) entrance->setActive(true);
}

} // namespace game
