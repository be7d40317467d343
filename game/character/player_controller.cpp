/*
 * Turns the character's trigger contacts into actions on trigger points, building sites and the
 * upgrade station, and carries out changes of money and of the truck's wreck stack. Contacts pass
 * through a counter first, then the volume's tag picks the action. Sites have a second record,
 * sitesStoodIn, which decides which one is being paid, so that one payment runs at a time and
 * moves on when its site is left. Money changes and wreck throws work through the GameManager,
 * TruckController and UIController singletons, which must exist by then.
 */
#include "game/character/player_controller.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/volume.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/core/save_system_manager.h"
#include "game/core/town_finish.h"
#include "game/economy/construction.h"
#include "game/economy/construction_paying.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/wreck.h"
#include "game/traffic/garbage.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/text_popup.h"
#include "game/ui/ui_controller.h"

namespace game {

eng::Ref<PlayerController> PlayerController::instance;

namespace {
// A tagged volume without the expected behaviour is logged and gives null, so callers test the
// result before using it.
template <class T> T* behaviourOn(eng::Volume& volume, const char* tag) {
    T* found = volume.object().getComponent<T>();
    if (!found)
        eng::log::error(std::string("\"") + tag + "\" volume " + volume.object().name() +
                        " has no behaviour to call");
    return found;
}
} // namespace

void PlayerController::awake() {
    instance = eng::Ref<PlayerController>(this);
}

void PlayerController::update() {
    // Seated, the character is switched off; on foot its vacuum takes up the litter.
    if (vacuum) sweepGarbageAround(*vacuum, kVacuumSweepRadius, sweepScratch_);
}

void PlayerController::onDisable() {
    // Contacts left over from before would make the next enter look like a repeat, and the volume
    // the character steps out into would not react.
    contacts = eng::ContactCounter{};
    payingRoutine = {}; // switching off ended it
    sitesStoodIn.clear();
}

void PlayerController::onTriggerEnter(eng::Volume& other) {
    if (!contacts.enter(other)) return;
    eng::Object& o = other.object();
    if (o.compareTag("TriggerPoint"))
        if (auto* point = behaviourOn<TriggerPoint>(other, "TriggerPoint")) point->StartPreparing(true);
    // Unlike the other two tags, a Construction volume without its component is passed over with
    // no log entry.
    if (o.compareTag("Construction"))
        if (Construction* site = o.getComponent<Construction>()) {
            site->ScaleUpPriceBox();
            StartBuildingConstruction(*site);
        }
    if (o.compareTag("UpgradeBuilding"))
        if (auto* station = behaviourOn<UpgradeBuilding>(other, "UpgradeBuilding"))
            station->ShowUpgradePanel();
}

void PlayerController::onTriggerExit(eng::Volume& other) {
    if (!contacts.exit(other)) return;
    eng::Object& o = other.object();
    if (o.compareTag("TriggerPoint"))
        if (auto* point = behaviourOn<TriggerPoint>(other, "TriggerPoint")) point->StopPreparing(true);
    if (o.compareTag("UpgradeBuilding"))
        if (auto* station = behaviourOn<UpgradeBuilding>(other, "UpgradeBuilding"))
            station->HideUpgradePanel();
    if (o.compareTag("Construction"))
        if (Construction* site = o.getComponent<Construction>()) {
            site->ScaleDownPriceBox();
            LeaveConstruction(site);
        }
}

void PlayerController::UpdateMoneyCount(int value) {
    UpdateMoneyCount(value, MoneyReason{});
}

void PlayerController::UpdateMoneyCount(int value, const MoneyReason& why) {
    GameManager& gm = *GameManager::instance;
    const int before = gm.playerMoneyAmount;
    // A balance at the edge of an int stays there instead of wrapping round.
    const long long after = static_cast<long long>(before) + value;
    // The sum is made in 64 bits and then clamped. With 2147483600 and a value of 100, the balance
    // stops at 2147483647.
    gm.playerMoneyAmount = static_cast<int>(std::clamp<long long>(after, INT32_MIN, INT32_MAX));
    UIController::instance->inGamePanel->UpdateMoneyCountTxt(gm.playerMoneyAmount);
    // Lives until the function returns, so the saved field, the ledger entry and the TownFinish
    // note all fall inside one batch.
    SaveBatch together;
    SaveSystemManager::SaveField(kMoneyKey, gm.playerMoneyAmount);
    // Records the change that really happened, not the one asked for: in the clamped case above
    // that is 47, not 100. This way the entries still add up to the balance.
    ledger::Append(before, std::int64_t{gm.playerMoneyAmount} - before, why);
    TownFinish::noteEarned(gm.playerMoneyAmount - before);
}

// Recounts the stack each time instead of keeping a tally, then adds the sign of the value. With
// three matching wrecks, -1 and -5 both show 2. The stack must therefore not yet reflect the
// change when this is called.
void PlayerController::UpdateMaterialsCount(int value, GameController::MaterialTypes _materialType) {
    int count = 0;
    for (const eng::Transform* wreck : TruckController::instance->carStacker->transform().children())
        if (materialOf(wreck->object()) == _materialType) ++count;
    count += (value > 0) - (value < 0);
    UIController::instance->inGamePanel->UpdateMaterialCountTxt(count, false, _materialType);
}

void PlayerController::RemoveBoxFromCargo(eng::Ref<eng::Object> desPoint,
                                          eng::Ref<eng::Object> /*ShredderRightPlace*/, bool randomBox,
                                          GameController::MaterialTypes _materialType) {
    TruckController& truck = *TruckController::instance;
    eng::Transform& stack = truck.carStacker->transform();
    // An empty stack ends the call before any counter, haptic or rearranging.
    if (stack.childCount() == 0) return;

    eng::Object* selected = nullptr;
    if (randomBox) {
        selected = &stack.child(stack.childCount() - 1).object();
    } else {
        // Runs to the end without stopping, so the last match wins: with matches at children 0, 2
        // and 3, child 3 is taken.
        for (eng::Transform* wreck : stack.children())
            if (materialOf(wreck->object()) == _materialType) selected = &wreck->object();
    }

    if (!selected) {
        eng::log::info(kNoMaterialInfo);
    } else {
        // A wreck with no material of its own is counted under None.
        const std::optional<GameController::MaterialTypes> material = materialOf(*selected);
        // The counter is refreshed while the wreck is still on the stack, so it shows the count after
        // removal.
        UpdateMaterialsCount(-1, material.value_or(GameController::MaterialTypes::None));
        GameManager& gm = *GameManager::instance;
        gm.playerCarAmount -= 1;

        if (!desPoint) {
            scene().destroy(*selected, kDropWreckSeconds);
        } else {
            // Copied first: the walk must not see the stack change under it.
            const std::vector<eng::Transform*> wrecks = stack.children();
            for (eng::Transform* wreck : wrecks)
                freezeForThrow(wreck->object());

            // Reparenting takes the wreck off the stack at once, not when it lands, so
            // ArrangePickups below and the next throw no longer meet it.
            selected->transform().setParent(&desPoint->transform(), true);
            selected->setActive(true);
            // The throw height varies around the configured power: a setting of 3 gives between 2
            // and 4.5.
            const float power = engine().random().range(gm.materialTransferJumpPower / 1.5f,
                                                        gm.materialTransferJumpPower * 1.5f);
            gm.hapticManager.PlayHaptic("CarThrow");
            const eng::Ref<eng::Object> wreck(selected);
            eng::tween::jump(*selected, desPoint->transform().position(), power, gm.materialTransferJumpCount,
                             gm.materialBoxTransferTime)
                .onComplete([wreck, desPoint] {
                    // Runs when the jump ends, by which time the wreck, the destination or the
                    // manager may be gone. Hence the captured references and the manager being
                    // looked up again rather than reusing gm.
                    if (!wreck || !GameManager::instance) return;
                    GameManager& g = *GameManager::instance;
                    if (desPoint)
                        g.vfxManager.SpawnVfx("CarThrowOnCarProcessingBuilding",
                                              desPoint->transform().position() + eng::kUp * 0.5f);
                    eng::tween::shakeScale(*wreck, g.materialBoxShredderDownTime,
                                           ReducedMotion::of(wreck->engine()).punch(0.1f), 10, 90, true);
                });
        }
    }
    // Also reached when no wreck of the wanted material was found.
    truck.ArrangePickups();
}

// enter() tells whether this site should be paid now; otherwise it is only remembered, and
// LeaveConstruction may turn to it later.
void PlayerController::StartBuildingConstruction(Construction& construction) {
    if (sitesStoodIn.enter(construction)) startPaying(construction);
}

void PlayerController::StopBuildingConstruction() {
    if (payingRoutine) eng::stopRoutine(*this, payingRoutine);
}

void PlayerController::LeaveConstruction(const Construction* construction) {
    // Three outcomes: another site is returned and paying moves to it; none is returned but a
    // payment is still running elsewhere, which must not be stopped; or nothing is left and paying
    // ends.
    Construction* next = sitesStoodIn.leave(construction);
    if (!next && sitesStoodIn.paying()) return; // still paying into another site
    StopBuildingConstruction();
    if (next) startPaying(*next);
}

void PlayerController::startPaying(Construction& construction) {
    eng::startRoutine(*this, IncreasePerMoneyCountRoutine());
    // Only the payment's handle is kept, and it is the one StopBuildingConstruction stops.
    payingRoutine =
        eng::startRoutine(*this, StartBuildingConstructionRoutine(eng::Ref<Construction>(&construction)));
}

eng::Routine PlayerController::IncreasePerMoneyCountRoutine() {
    return rampPerStepAmount(perReceiveBoxCount);
}

eng::Routine PlayerController::StartBuildingConstructionRoutine(eng::Ref<Construction> construction) {
    // The callback holds references, not raw pointers: it does nothing if the character is gone,
    // and passes null if the site is.
    return payIntoConstruction(construction, perReceiveBoxCount,
                               [self = eng::Ref<PlayerController>(this), site = construction] {
                                   if (self) self->LeaveConstruction(site.get());
                               });
}

void PlayerController::SpawnRandTextPopup(const std::string& text) {
    // The truck is tested first, so without one the text appears at the character.
    const bool driving = TruckController::instance && TruckController::instance->controllingByPlayer;
    spawnTextPopup(*randTextPopUpPrefab, driving ? *randTextPopUpPointTruck : *randTextPopUpPointPlayer,
                   text);
}

void PlayerController::SpawnRandGarbageTextPopup(const std::string& text) {
    spawnTextPopup(*randTextGarbagePopUpPrefab, *randTextGarbagePopUpPoint, text);
}

} // namespace game
