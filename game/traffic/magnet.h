#pragma once
// The truck's magnet sphere: a collectable wreck touching it is taken onto the truck while
// there is room, and a full truck shows its alert. A wreck that bursts right beside the
// truck lies inside the sphere before it is collectable; the magnet keeps it in mind and
// takes it the moment it may, so a player is never left nudging a wreck that sits in reach.

#include <vector>

#include "engine/physics/volume.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class Car;

class Magnet final : public eng::Cloneable<Magnet, eng::Behaviour> {
public:
    void onTriggerEnter(eng::Volume& other) override;
    void onTriggerExit(eng::Volume& other) override;
    void update() override;

private:
    void take(Car& car);
    // Volumes of cars inside the sphere that were not collectable yet when they came in (a
    // car's body volume may go when it bursts while another of its volumes stays).
    struct Waiting {
        eng::Ref<eng::Volume> volume;
        eng::Ref<Car> car;
    };
    std::vector<Waiting> waiting_;
};

} // namespace game
