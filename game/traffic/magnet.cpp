/*
 * Takes wrecks onto the truck when they touch the sphere, and remembers those that touch it too
 * early. onTriggerEnter tries take at once and puts a car that is not yet collectable into
 * waiting_; update polls that list until the car turns collectable, and onTriggerExit prunes it.
 * Both paths go through take, so room is tested at the moment of taking.
 */
#include "game/traffic/magnet.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/truck/truck_controller.h"

namespace game {

void Magnet::take(Car& car) {
    GameManager& gm = *GameManager::instance;
    // A wreck already on the truck stays collectable; taking it again would count it twice.
    if (car.canBeStacked && !car.onTruck && gm.playerCarAmount < gm.carMaxCapacity) car.GoToPlayer();
}

void Magnet::onTriggerEnter(eng::Volume& other) {
    GameManager& gm = *GameManager::instance;
    eng::Object& o = other.object();
    if (o.compareTag("Car")) {
        if (Car* car = o.getComponent<Car>()) {
            take(*car);
            // Entries are keyed by volume, not by car: a car with two volumes inside gets two, and
            // losing one leaves the other waiting.
            const eng::Ref<eng::Volume> volume(&other);
            if (!car->canBeStacked && !car->onTruck &&
                std::none_of(waiting_.begin(), waiting_.end(),
                             [&](const Waiting& w) { return w.volume == volume; }))
                waiting_.push_back({volume, eng::Ref<Car>(car)});
        }
    }
    // The alert comes with the wreck that fills the truck and with every later touch while
    // it stays exactly full.
    if (gm.playerCarAmount == gm.carMaxCapacity) TruckController::instance->ShowFullText();
}

void Magnet::onTriggerExit(eng::Volume& other) {
    const eng::Volume* gone = &other;
    std::erase_if(waiting_, [gone](const Waiting& w) { return !w.volume || w.volume.get() == gone; });
}

void Magnet::update() {
    if (waiting_.empty() || !GameManager::instance) return;
    GameManager& gm = *GameManager::instance;
    // i moves on only past a kept entry, because erase shifts the next one into slot i.
    for (std::size_t i = 0; i < waiting_.size();) {
        Car* car = waiting_[i].car.get();
        if (!car || !waiting_[i].volume || car->onTruck) {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (car->canBeStacked) {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
            take(*car);
            if (gm.playerCarAmount == gm.carMaxCapacity) TruckController::instance->ShowFullText();
            continue;
        }
        ++i;
    }
}

} // namespace game
