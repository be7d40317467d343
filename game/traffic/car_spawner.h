#pragma once
// Keeps a group of cars as the spawner's children: switches on the ones placed under it,
// then refills the group from a template whenever enough have been collected. The base's
// spawner also delivers a first batch when the truck drives into the base.

#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CarSpawner final : public eng::Cloneable<CarSpawner, eng::Behaviour> {
public:
    // Children that are not cars (markers, props) the counts allow for.
    static constexpr int kOtherChildren = 4;

    eng::Ref<eng::Object> carPrefab;
    std::vector<eng::Ref<eng::Object>> spawnPoint;
    int minCarAmountToStartSpawning = 0;
    int carSpawnAmount = 0;
    float spawnInterval = 0;
    int maxCarsWillSpawn = 0; // set at start

    void start() override;

    // The base's first batch; does nothing unless the truck is in the base and the group is
    // down to its non-car children. Hosted by the truck, so it holds the spawner by handle.
    eng::Routine SpawnCars();

private:
    eng::Routine StartRoutine();
    static eng::Routine SpawnCarsFor(eng::Ref<CarSpawner> self);
    void SpawnOne(const eng::Ref<eng::Object>& place);
};

} // namespace game
