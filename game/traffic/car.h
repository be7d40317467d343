#pragma once
// A traffic car: it drives on its own until the truck rams it, shows its damage in stages,
// explodes into a wreck once its health is gone, and after a while lets the truck's magnet
// fly it onto the wreck stack. Staged set-ups can instead knock the truck back or wear it
// down. `CarPart` sits on each loose side-part volume so the truck can find the car.

#include <vector>

#include "engine/core/layer.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "game/core/game_controller.h"

namespace eng {
class Animator;
class Volume;
} // namespace eng

namespace game {

class CarWandering;

class Car final : public eng::Cloneable<Car, eng::Behaviour> {
public:
    bool destroyed = false; // exploded
    int health = 0;         // may go below 0
    float speed = 0;
    int carValue = 0; // money items the exchange makes from this wreck
    bool onTruck = false;
    GameController::MaterialTypes materialType = GameController::MaterialTypes::None;
    bool pickedUp = false;
    eng::Ref<eng::Object> carMeshes;
    int damageIndex = 0; // the damage stage last shown
    bool canBeStacked = false;
    eng::Ref<CarWandering> carWandering;
    eng::Ref<eng::Animator> burnAnimator;              // bool "Burnt"
    eng::Ref<eng::Object> particlePos;                 // where the landing effect appears
    std::vector<eng::Ref<eng::Object>> carDamageStage; // lightest first; a wreckable car needs 3
    std::vector<eng::Ref<eng::Object>> leftParts;
    std::vector<eng::Ref<eng::Object>> rightParts;
    std::vector<eng::Ref<eng::Object>> frontParts;
    std::vector<eng::Ref<eng::Object>> backParts;
    std::vector<eng::Ref<eng::Object>> partsAfterDestroyed; // thrown off at the explosion
    bool smashed = false;                                   // hit and not yet back on its wheels
    // The overturn box: world position is its centre, local scale its half-extents.
    eng::Ref<eng::Object> amotrialebuliChecker;
    eng::LayerMask groundChecker;
    float amotrialebisDro = 0; // seconds of the turn back onto the wheels
    bool forCPI = false;
    bool forPlayerCarDestroying = false;
    int hitAmount = 0;
    bool sceneSeven = false;

    void start() override;
    void update() override;
    void onTriggerEnter(eng::Volume& other) override;

    // Flies the wreck onto the truck's stack.
    void GoToPlayer();
    // Turns the car back onto its wheels and lets it drive; reached by a delayed call.
    void ResetRotation();

    // The first 0.3 s of a knockback, while no new one starts.
    bool hitting() const { return canHit; }

private:
    eng::Routine CheckIfCarCanDrive();
    void CheckForGadmotrialeba();
    eng::Routine CanBeStucked();
    eng::Routine Knockback(eng::Ref<eng::Object> obstacle);
    static eng::Routine RemoveBodyAfter(eng::Ref<eng::Component> body, float seconds);

    void HitStep(eng::Volume& other);
    void WreckTruck(eng::Volume& other);
    void ShowDamageStage();
    void WreckLook();
    void Explode();
    void setCanDrive(bool canDrive);
    bool stageInRange(int index);

    int maxHealth = 0;
    bool canHit = false; // the first 0.3 s of a knockback
    eng::Vec3 startScale{1};
    bool stageErrorLogged_ = false;
    bool checkerErrorLogged_ = false;
};

class CarPart final : public eng::Cloneable<CarPart, eng::Behaviour> {
public:
    eng::Ref<Car> car;
};

} // namespace game
