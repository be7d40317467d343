#include "game/traffic/cars_road.h"

#include "engine/scene/engine.h"
#include "game/character/player_controller.h"
#include "game/truck/truck_controller.h"

namespace game {

namespace {
constexpr float kTruckAway = 30;     // units from the road start
constexpr float kCharacterAway = 20; // units from the road start
} // namespace

void CarsRoad::start() {
    eng::startRoutine(*this, ResetCrashedCarsRoutine());
}

void CarsRoad::ResetCrashedCars() {
    eng::startRoutine(*this, ResetCrashedCarsRoutine());
}

bool CarsRoad::FarFromStart() const {
    // Tested by the scheduler outside any notification: no empty handle may be dereferenced.
    const eng::Object* start = roadStartPoint.get();
    if (!start) return false;
    const eng::Vec3 from = start->transform().position();
    const PlayerController* character = PlayerController::instance.get();
    if (character && glm::distance(character->transform().position(), from) <= kCharacterAway) return false;
    const TruckController* truck = TruckController::instance.get();
    return !truck || glm::distance(truck->transform().position(), from) > kTruckAway;
}

eng::Routine CarsRoad::ResetCrashedCarsRoutine() {
    // A crashed car is dealt with only once the road start is out of the player's sight.
    // No reset is made yet: nothing in the game puts cars under the collector.
    for (;;) {
        co_await eng::WaitUntil{[this] {
            const eng::Object* crashed = crashedCarsCollector.get();
            return crashed && crashed->transform().childCount() >= 1;
        }};
        const int count = crashedCarsCollector ? crashedCarsCollector->transform().childCount() : 0;
        for (int i = 0; i < count; ++i) {
            co_await eng::WaitUntil{[this] { return FarFromStart(); }};
            co_await eng::WaitRealSeconds{engine().random().range(2.0f, 6.0f)};
            SpawnCar();
        }
    }
}

} // namespace game
