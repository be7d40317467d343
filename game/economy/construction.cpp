/*
 * Takes payments into a site and turns a fully paid one into its building. Each payment moves
 * money from the balance to the site in one batch and restarts a short timer; when the timer runs
 * out, the completion check swaps the objects, raises the level for an expansion and repositions
 * the truck. Start goes through the same completion check after loading, so a restart rebuilds the
 * result from the save, with cameraMoved keeping the level increase and the camera tour from being
 * repeated.
 */
#include "game/economy/construction.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/camera/cinemachine_controller.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/core/towns.h"
#include "game/economy/money_item.h"
#include "game/truck/truck_controller.h"

namespace game {

std::string Construction::paidKey() const {
    const eng::Transform* parent = transform().parent();
    return townKey((parent ? parent->object().name() : std::string()) + kPaidSuffix);
}

void Construction::start() {
    CheckSaves();
    UpdateItemsNeedsText();
    // Must be loaded before the completion check, or a paid expansion would raise the level and
    // start its tour again on restart.
    cameraMoved = SaveSystemManager::LoadField(townKey(object().name() + kCameraSuffix), cameraMoved);
    CheckOnFinishConstruction();

    for (const eng::Ref<eng::Object>& unlock : unhideObjectsListAfterBuilt) {
        if (!unlock) continue;
        // The value so far is the default, so after one true flag an object with no flag of its
        // own is shown as well. The flags also keep a site built when its price is now above the
        // amount paid.
        unlocked = SaveSystemManager::LoadField(townKey(unlock->name() + kUnlockedSuffix), unlocked);
        if (unlocked) unlock->setActive(true);
    }
    if (unlocked) {
        if (eng::Transform* parent = transform().parent()) parent->object().setActive(true);
        if (builtObject) builtObject->setActive(true);
        object().setActive(false);
    }
}

void Construction::CheckSaves() {
    // Above the price still counts as paid (an older, higher price); below 0 is no amount at all.
    constructionHaveItems = SaveSystemManager::LoadField(paidKey(), constructionHaveItems, 0, INT32_MAX);
}

void Construction::UpdateItemsNeedsText() {
    if (!itemsNeedsTxt) return;
    itemsNeedsTxt->setText(std::to_string(constructionPrice - constructionHaveItems));
    // A punch already running is left alone, so quick payments don't stack scale changes.
    if (!eng::tween::isTweening(itemsNeedsTxt->object()))
        eng::tween::punchScale(itemsNeedsTxt->object(), ReducedMotion::of(engine()).punch(eng::Vec3(0.25f)),
                               0.25f, 10, 1);
}

void Construction::AddMoneyToConstruction(int value) {
    if (constructionHaveItems >= constructionPrice) return;

    int amount = value;
    // Price 100, paid 95, value 10 and a balance of 3: the missing 5 caps the amount first, then
    // the balance cuts it to 3.
    if (constructionHaveItems + value > constructionPrice) amount = constructionPrice - constructionHaveItems;
    const int balance = GameManager::instance->playerMoneyAmount;
    if (balance - amount < 0) amount = balance;

    // The money leaves the balance and arrives in the site in one commit.
    SaveBatch together;
    const eng::Transform* parent = transform().parent();
    // Named as the site's paid amount is kept, so each town's payments add up apart.
    PlayerController::instance->UpdateMoneyCount(
        -amount, MoneyReason::site(townKey(parent ? parent->object().name() : object().name())));

    // One item per unit of money up to the cap: 3 throws three, 40 throws five.
    const int decorations = std::min(amount, kMaxDecorativeItems);
    for (int i = 0; i < decorations; ++i)
        throwDecorativeMoney();

    constructionHaveItems += amount;
    SaveSystemManager::SaveField(paidKey(), constructionHaveItems);
    UpdateItemsNeedsText();

    // Each payment restarts the wait. Once the price is met the early return above leaves the
    // timer alone, so the last one runs out and completes the site.
    eng::stopRoutine(*this, finishCheck);
    finishCheck = eng::startRoutine(*this, CheckOnFinishRoutine());
}

// Purely visual: the caller does the booking, so leaving early here for a missing prefab costs the
// player no progress.
void Construction::throwDecorativeMoney() {
    GameManager& gm = *GameManager::instance;
    gm.hapticManager.PlayHaptic("Build Action");
    if (particlePos) gm.vfxManager.SpawnVfx("MoneyOnBuilding", particlePos->transform().position());

    const eng::Ref<eng::Object>& prefab = GameController::instance->moneyPrefab;
    if (!prefab) {
        eng::log::error("GameController.moneyPrefab is not set: no money flies to the site");
        return;
    }
    eng::Object& money = scene().instantiate(*prefab);
    // Decoration only: nothing may collect it or bump into it.
    for (eng::Volume* volume : money.getComponents<eng::Volume>())
        scene().destroy(*volume);
    if (eng::RigidBody* body = money.getComponent<eng::RigidBody>()) scene().destroy(*body);
    if (MoneyItem* item = money.getComponent<MoneyItem>()) item->pickedUp = true;

    money.transform().setPosition(PlayerController::instance->transform().position());
    const eng::Vec3 to = itemReceivePoint ? itemReceivePoint->transform().position() : transform().position();
    // Varies the arc per item: a power of 3 gives 2.5 to 3.6.
    const float power =
        engine().random().range(gm.materialTransferJumpPower / 1.2f, gm.materialTransferJumpPower * 1.2f);
    eng::tween::jump(money, to, power, gm.materialTransferJumpCount, gm.materialBoxTransferTime);
    // The extra 0.1 s lets the jump end before its object goes.
    scene().destroy(money, gm.materialBoxTransferTime + 0.1f);
}

eng::Routine Construction::CheckOnFinishRoutine() {
    co_await eng::WaitRealSeconds{0.6f * GameManager::instance->materialBoxTransferTime};
    CheckOnFinishConstruction();
}

void Construction::CheckOnFinishConstruction() {
    // A saved amount above the price (an older, higher price, say) still counts as paid.
    if (constructionHaveItems < constructionPrice) return;

    if (builtObject) builtObject->setActive(true);
    unlocked = true;
    // payIntoConstruction stops paying when it sees the site inactive.
    object().setActive(false);
    if (particlePos)
        GameManager::instance->vfxManager.SpawnVfx("SpawnBuilding", particlePos->transform().position());

    // The level, the camera flag and the unlocked flags of one completion commit together,
    // synced to the disk: a completed site survives even a power cut.
    SaveBatch together(SaveBatch::Sync::Now);
    if (isExpandConstruction && !cameraMoved) {
        if (unlockerCM) CinemachineController::instance->StartCameraTransitionRoutine(*unlockerCM);
        // Set even without a camera, because this flag also guards the level increase.
        cameraMoved = true;
        GameController::instance->levelIndex += 1;
        if (TaviEventsManager::instance) TaviEventsManager::instance->CallProgressionEvent();
        SaveSystemManager::SaveField(townKey(GameController::kLevelKey),
                                     GameController::instance->levelIndex);
        SaveSystemManager::SaveField(townKey(object().name() + kCameraSuffix), cameraMoved);
    }

    for (const eng::Ref<eng::Object>& unlock : unhideObjectsListAfterBuilt) {
        if (!unlock) continue;
        unlock->setActive(true);
        SaveSystemManager::SaveField(townKey(unlock->name() + kUnlockedSuffix), true);
    }

    TruckController& truck = *TruckController::instance;
    // The mover stays off while the truck is placed and for 0.5 s after.
    if (eng::CharacterMover* mover = truck.object().getComponent<eng::CharacterMover>())
        mover->setEnabled(false);
    if (playerPosAfterBuilding) truck.transform().setPosition(playerPosAfterBuilding->transform().position());
    eng::invokeLater(*this, "EnableCharController", 0.5f);
}

void Construction::EnableCharController() {
    // The truck may be gone by the time this delayed call runs.
    if (!TruckController::instance) return;
    if (eng::CharacterMover* mover = TruckController::instance->object().getComponent<eng::CharacterMover>())
        mover->setEnabled(true);
}

void Construction::ScaleUpPriceBox() {
    if (!priceBox) return;
    // Ends a shrink still in progress, which would fight the growth.
    eng::tween::kill(*priceBox);
    eng::tween::scale(*priceBox, 1.2f, 0.25f);
}

void Construction::ScaleDownPriceBox() {
    if (!priceBox) return;
    eng::tween::kill(*priceBox);
    eng::tween::scale(*priceBox, 1.0f, 0.25f);
}

} // namespace game
