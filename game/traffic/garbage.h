#pragma once
// The litter of a district: a garbage place fills itself once with 60 to 79 piles, each pile
// wearing one look picked at random. A pile that is swept up flies to whoever swept it,
// shrinks until it hides, and goes, so its garbage place empties and the district can be
// cleaned.

#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "game/core/game_controller.h"

namespace game {

class Garbage;

// One look of a pile: a child of the pile, inactive in the template, or a template of its own
// that the pile clones when it picks it, so that a pile carries only the look it wears.
class GarbageItem final : public eng::Cloneable<GarbageItem, eng::Behaviour> {
public:
    bool pickedUp = false;
    int garbageAmount = 0; // what this look stands for
    eng::Ref<Garbage> garbageScript;
};

class Garbage final : public eng::Cloneable<Garbage, eng::Behaviour> {
public:
    static constexpr float kHideScale = 0.55f; // a picked-up pile hides once this small
    static constexpr float kSweepSeconds = 0.35f;

    bool pickedUp = false;
    int garbageAmount = 0; // of the visible look
    GameController::MaterialTypes materialType = GameController::MaterialTypes::None;
    eng::Ref<eng::Object> meshes;
    std::vector<eng::Ref<GarbageItem>> garbageItems;

    // The look the pile wears for entry i of `garbageItems`: the entry itself when it is a child
    // of the pile, the clone it made when the entry is a template; empty while it wears none.
    GarbageItem* worn(int i) const;

    void onEnable() override;
    void start() override;
    void update() override;

    // Takes the pile onto the truck's wreck stack (for scene bindings; sweeping does not).
    void GoToPlayer();
    // Flies the pile into `sweeper`, shrinks it and removes it; a pile already picked up is left.
    // True when this call took it.
    bool SweepTo(eng::Object& sweeper);

private:
    std::vector<eng::Ref<GarbageItem>> clones_; // by index of garbageItems, for template looks
};

class GarbagePlace final : public eng::Cloneable<GarbagePlace, eng::Behaviour> {
public:
    static constexpr int kMinPiles = 60;
    static constexpr int kMaxPiles = 79;

    eng::Ref<eng::Object> garbagePrefab;
    int randomNumber = 0; // piles this place makes

    void start() override;
    eng::Routine GarbageSpawner();
};

inline constexpr float kTruckSweepRadius = 2.5f;
inline constexpr float kVacuumSweepRadius = 1.5f;

// Sweeps every pile within `radius` of `sweeper` into it, with a "+1" for each. Returns how many.
// `found` is the caller's scratch list for the search, kept so sweeping every frame allocates nothing.
int sweepGarbageAround(eng::Object& sweeper, float radius, std::vector<eng::Volume*>& found);

} // namespace game
