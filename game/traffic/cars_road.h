#pragma once
// A road with a start point and a collector of crashed cars. Its routine waits until the
// road start is out of the player's sight before it would deal with a crashed car; for now
// it only waits (nothing puts cars under the collector yet).

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CarsRoad final : public eng::Cloneable<CarsRoad, eng::Behaviour> {
public:
    eng::Ref<eng::Object> pathCreator;
    eng::Ref<eng::Object> roadStartPoint;
    eng::Ref<eng::Object> carPrefab;
    eng::Ref<eng::Object> carsCollector;
    eng::Ref<eng::Object> crashedCarsCollector;

    void start() override;
    // Starts one more copy of the waiting routine.
    void ResetCrashedCars();

private:
    eng::Routine ResetCrashedCarsRoutine();
    void SpawnCar() {}
    bool FarFromStart() const;
};

} // namespace game
