#pragma once
// The character on foot, and the one road every change of the player's money takes:
// UpdateMoneyCount changes the balance, the HUD counter and the saved amount in one step, and
// writes the change with its reason into the money ledger in the same commit.
// It also throws wrecks off the truck's stack (the exchange building takes every wreck
// through it), pays into construction sites the character stands in, opens the upgrade
// panel at the station, and shows the floating texts.

#include <string>
#include <vector>

#include "engine/physics/contact_counter.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "game/core/game_controller.h"
#include "game/core/money_ledger.h"
#include "game/economy/construction_paying.h"
#include "game/ui/indicator.h"

namespace game {

class Construction;

class PlayerController final : public eng::Cloneable<PlayerController, eng::Behaviour> {
public:
    static constexpr const char* kMoneyKey = "playerMoneyAmount";
    static constexpr const char* kNoMaterialInfo = "[DEVELOPER ALERT] - Can not find target material item";
    static constexpr float kDropWreckSeconds = 2; // a wreck thrown nowhere goes after this

    static eng::Ref<PlayerController> instance;

    eng::Ref<eng::Object> vacuum;
    eng::Ref<eng::Object> moneyReceivePoint; // where collected money flies while on foot
    eng::Ref<eng::Object> bagControlPoint;
    eng::Ref<eng::Object> bagControlPointTwo;
    eng::Ref<eng::Object> fullTextSpawnPoint;
    eng::Ref<eng::Object> randTextPopUpPointPlayer;
    eng::Ref<eng::Object> randTextPopUpPointTruck;
    eng::Ref<eng::Object> randTextPopUpPrefab; // its first child carries a text label
    eng::Ref<eng::Object> randTextGarbagePopUpPoint;
    eng::Ref<eng::Object> randTextGarbagePopUpPrefab;
    eng::Ref<Indicator> tutorialIndicator;
    eng::RoutineHandle payingRoutine;
    int perReceiveBoxCount = 0; // money per paying step
    // The character's mover and trigger both meet each volume: react to the first enter and
    // the last exit only.
    eng::ContactCounter contacts;

    void awake() override;
    void update() override;
    // Seated, the character is switched off wherever it stands, with no exit heard from what it
    // touched and its paying ended: it meets everything anew when it steps out.
    void onDisable() override;
    void onTriggerEnter(eng::Volume& other) override;
    void onTriggerExit(eng::Volume& other) override;

    // Adds `value` (negative to spend) to the player's money; no lower bound here.
    void UpdateMoneyCount(int value);
    void UpdateMoneyCount(int value, const MoneyReason& why);
    // Shows the wreck counter of one material after a change of `value` (its sign only).
    void UpdateMaterialsCount(int value, GameController::MaterialTypes _materialType);
    // Takes one wreck off the truck's stack (the top one with `randomBox`, else the
    // highest of `_materialType`) and throws it to `desPoint`; with no `desPoint` it goes
    // away after 2 s. `ShredderRightPlace` is not used.
    void RemoveBoxFromCargo(eng::Ref<eng::Object> desPoint, eng::Ref<eng::Object> ShredderRightPlace,
                            bool randomBox, GameController::MaterialTypes _materialType);
    void SpawnRandTextPopup(const std::string& text);
    void SpawnRandGarbageTextPopup(const std::string& text);

private:
    std::vector<eng::Volume*> sweepScratch_; // the vacuum's search list, kept between frames

    void StartBuildingConstruction(Construction& construction);
    void StopBuildingConstruction();
    // Stops paying into `construction` (null: a site that is gone), and goes on into another
    // site the payer still stands in.
    void LeaveConstruction(const Construction* construction);
    void startPaying(Construction& construction);
    SitesStoodIn sitesStoodIn;
    eng::Routine IncreasePerMoneyCountRoutine();
    eng::Routine StartBuildingConstructionRoutine(eng::Ref<Construction> construction);
};

} // namespace game
