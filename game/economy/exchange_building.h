#pragma once
// The exchange building turns wrecks into money in three stages that run side by side:
// the intake takes wrecks off the top of the truck's stack in batches that grow the
// longer the truck stays; the press takes the received wrecks one at a time, earliest
// first; and every pressed wreck pays its value in money items onto the cash place.
// Scene events start and stop the intake.

#include "engine/anim/animator.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class CashPlace;

class ExchangeBuilding final : public eng::Cloneable<ExchangeBuilding, eng::Behaviour> {
public:
    static constexpr float kMoneyItemInterval = 0.1f; // real seconds between items of a pay-out

    eng::Ref<eng::Object> materialReceivePoint;
    eng::Ref<eng::Object> meshTrans;
    eng::Ref<eng::Object> shredderRightPlace;
    eng::RoutineHandle exchanging;
    eng::Ref<eng::Animator> anim; // bool "Press"
    int perReceiveBoxCount = 0;
    eng::Ref<CashPlace> cashPlace;
    eng::Ref<eng::Object> moneyPrefab;
    eng::Ref<eng::Object> moneySpawnPoint;
    eng::SceneEvent alertEvent;        // the truck's stack ran empty during the intake
    eng::SceneEvent disableAlertEvent; // wrecks again, or the intake stopped
    eng::Ref<eng::Object> carParent;
    eng::Ref<eng::Object> car; // the wreck most recently taken into the press

    void onEnable() override;
    void start() override;

    void StartExchanging();
    void StopExchanging();
    void StartExchangeCarsForMoney();
    void StartRemovingBags();

    // Throws `items` money items onto the cash place, one every 0.1 s: one wreck's pay-out.
    eng::Routine MoneyPlacerOnCashPlace(int items);

private:
    eng::Routine IncreasePerBoxCountRoutine();
    eng::Routine StartExchangingRoutine();
    eng::Routine ExchangeCars();
    eng::Routine Bags();
};

} // namespace game
