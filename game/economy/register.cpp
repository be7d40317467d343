/*
 * Enters the economy's behaviours in the engine's shared registry under string names, where .field
 * ties a name to a data member and .op ties one to a method. Each string is spelled exactly like
 * its C++ member, odd spellings included, so renaming a member means looking for its string too.
 * Some calls inside the game also go by these strings, such as the invokeLater calls of MoneyItem
 * and PressAnimationController.
 */
#include "game/register.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/routine/routine.h"
#include "engine/scene/event.h"
#include "engine/scene/registry.h"
#include "game/economy/building_port.h"
#include "game/economy/cash_place.h"
#include "game/economy/construction.h"
#include "game/economy/district_opening.h"
#include "game/economy/exchange_building.h"
#include "game/economy/houses.h"
#include "game/economy/money_box.h"
#include "game/economy/money_item.h"
#include "game/economy/press_animation_controller.h"
#include "game/economy/trigger_point.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"

namespace game {

void registerEconomyTypes() {
    // Set before the first add, so a second call returns without entering the types again.
    static bool done = false;
    if (done) return;
    done = true;
    // A reference, not a plain auto: the entries have to reach the shared registry and not a copy
    // of it.
    auto& r = eng::registry();

    using EB = ExchangeBuilding;
    // exchanging, perReceiveBoxCount and car have no entry: they are the state of a running
    // exchange, not its set-up. MoneyPlacerOnCashPlace is public but no op either, as it is a
    // routine that takes an item count and is not a plain call like the four below.
    r.add<EB>("ExchangeBuilding")
        .field("materialReceivePoint", &EB::materialReceivePoint)
        .field("meshTrans", &EB::meshTrans)
        .field("shredderRightPlace", &EB::shredderRightPlace)
        .field("anim", &EB::anim)
        .field("cashPlace", &EB::cashPlace)
        .field("moneyPrefab", &EB::moneyPrefab)
        .field("moneySpawnPoint", &EB::moneySpawnPoint)
        .field("alertEvent", &EB::alertEvent)
        .field("disableAlertEvent", &EB::disableAlertEvent)
        .field("carParent", &EB::carParent)
        .op("StartExchanging", &EB::StartExchanging)
        .op("StopExchanging", &EB::StopExchanging)
        .op("StartExchangeCarsForMoney", &EB::StartExchangeCarsForMoney)
        .op("StartRemovingBags", &EB::StartRemovingBags);

    using PA = PressAnimationController;
    // dachechyiliCarObj and dachechyiliCarObj2 stay out because the class fills them itself as a
    // model moves along. CarMoveDownAndParticles is no op, since the tween's callback calls it
    // directly, whereas ShutDownParticle is handed to invokeLater by the very string entered here.
    r.add<PA>("PressAnimationController")
        .field("carParent", &PA::carParent)
        .field("dachechyiliCar", &PA::dachechyiliCar)
        .field("dachechyiliCarParent", &PA::dachechyiliCarParent)
        .field("shredderUpPlace", &PA::shredderUpPlace)
        .field("particlePlace", &PA::particlePlace)
        .field("pressParent", &PA::pressParent)
        .field("carJumpsInShredder", &PA::carJumpsInShredder)
        .field("carInShredder", &PA::carInShredder)
        .op("SpawnDachechyiliCar", &PA::SpawnDachechyiliCar)
        .op("SpawnPressParticle", &PA::SpawnPressParticle)
        .op("ChangeDachechyilCarParent", &PA::ChangeDachechyilCarParent)
        .op("ShutDownParticle", &PA::ShutDownParticle);
    // A pure marker, so the entry gives it a name and nothing more.
    r.add<Shredder>("Shredder");

    // pickedUp has no entry: it starts false and GoToPlayer sets it. HideOnPickUpFunc is entered
    // under the name that GoToPlayer passes to invokeLater.
    r.add<MoneyItem>("MoneyItem")
        .field("hideOnPickUp", &MoneyItem::hideOnPickUp)
        .op("GoToPlayer", &MoneyItem::GoToPlayer)
        .op("HideOnPickUpFunc", &MoneyItem::HideOnPickUpFunc);

    using CP = CashPlace;
    r.add<CP>("CashPlace")
        .field("moneyCollector", &CP::moneyCollector)
        .field("maxCountOfMat_z", &CP::maxCountOfMat_z)
        .field("maxCountOfMat_x", &CP::maxCountOfMat_x)
        .field("distanceEachMaterialZ", &CP::distanceEachMaterialZ)
        .field("distanceEachMaterialX", &CP::distanceEachMaterialX)
        .field("distance_Y", &CP::distance_Y);

    using MB = MoneyBox;
    // The three figures are entered beside the references, so their starting values decide whether
    // the first wait of the cycle passes: 0, 0 and 0 do, but a moneyBefore of 20 alone does not,
    // as 0 - 20 is not 0.
    r.add<MB>("MoneyBox")
        .field("moneyText", &MB::moneyText)
        .field("moneyBox", &MB::moneyBox)
        .field("money", &MB::money)
        .field("moneyBefore", &MB::moneyBefore)
        .field("moneyAfter", &MB::moneyAfter)
        .field("iconToHudObj", &MB::iconToHudObj)
        .field("moneyHudBox", &MB::moneyHudBox)
        .field("canSpawn", &MB::canSpawn)
        .op("SpawnIconToHudObj", &MB::SpawnIconToHudObj);
    // Needs no fields, because onEnable reaches both the box and the balance through static
    // instances.
    r.add<MoneyBoxEnable>("MoneyBoxEnable");

    using CO = Construction;
    r.add<CO>("Construction")
        .field("unlocked", &CO::unlocked)
        .field("builtObject", &CO::builtObject)
        .field("unhideObjectsListAfterBuilt", &CO::unhideObjectsListAfterBuilt)
        .field("isExpandConstruction", &CO::isExpandConstruction)
        .field("priceBox", &CO::priceBox)
        .field("itemsNeedsTxt", &CO::itemsNeedsTxt)
        .field("itemReceivePoint", &CO::itemReceivePoint)
        .field("constructionPrice", &CO::constructionPrice)
        .field("constructionHaveItems", &CO::constructionHaveItems)
        .field("playerPosAfterBuilding", &CO::playerPosAfterBuilding)
        .field("unlockerCM", &CO::unlockerCM)
        .field("cameraMoved", &CO::cameraMoved)
        .field("particlePos", &CO::particlePos)
        .op("AddMoneyToConstruction", &CO::AddMoneyToConstruction)
        .op("CheckSaves", &CO::CheckSaves)
        .op("ScaleUpPriceBox", &CO::ScaleUpPriceBox)
        .op("ScaleDownPriceBox", &CO::ScaleDownPriceBox)
        .op("EnableCharController", &CO::EnableCharController);

    using TP = TriggerPoint;
    // preparing is left out, being the handle of the wait in progress. Both ops take a bool, yet
    // they are entered by method pointer alone, just like ops without an argument.
    r.add<TP>("TriggerPoint")
        .field("forPlayer", &TP::forPlayer)
        .field("actionAfterStopOnTrigger", &TP::actionAfterStopOnTrigger)
        .field("actionAfterLeaveTrigger", &TP::actionAfterLeaveTrigger)
        .field("fillerImg", &TP::fillerImg)
        .op("StartPreparing", &TP::StartPreparing)
        .op("StopPreparing", &TP::StopPreparing);

    using BP = BuildingPort;
    // StartPreparing and StopPreparing are op names of TriggerPoint as well; each pair is entered
    // on its own type.
    r.add<BP>("BuildingPort")
        .field("actionAfterStopOnPort", &BP::actionAfterStopOnPort)
        .field("actionAfterLeavePort", &BP::actionAfterLeavePort)
        .field("portIndicator", &BP::portIndicator)
        .field("normalColor", &BP::normalColor)
        .field("warningColor", &BP::warningColor)
        .op("StartPreparing", &BP::StartPreparing)
        .op("StopPreparing", &BP::StopPreparing)
        .op("ChangePortIndicatorColor_Normal", &BP::ChangePortIndicatorColor_Normal)
        .op("ChangePortIndicatorColor_Warning", &BP::ChangePortIndicatorColor_Warning);

    using UB = UpgradeBuilding;
    r.add<UB>("UpgradeBuilding")
        .field("isUpgradePlace", &UB::isUpgradePlace)
        .field("onUpgradeParticle", &UB::onUpgradeParticle)
        .field("animator", &UB::animator)
        .field("collider", &UB::collider)
        .field("sprite", &UB::sprite)
        .op("ShowUpgradePanel", &UB::ShowUpgradePanel)
        .op("HideUpgradePanel", &UB::HideUpgradePanel);

    r.add<UpgradePanel>("UpgradePanel")
        .field("upgradeBtnsCollector", &UpgradePanel::upgradeBtnsCollector)
        .op("SetUpUpgradePanel", &UpgradePanel::SetUpUpgradePanel)
        .op("PanelDisable", &UpgradePanel::PanelDisable);

    using UBt = UpgradeBtn;
    // awake() already attaches the two pointer methods and the click to a UiButton on the same
    // object. Binding their ops to that button too would run each of them twice per event, and a
    // doubled OnClickUpgrade could buy two levels. interactable has no entry because SetUpBtn
    // works it out from the next price and the balance.
    r.add<UBt>("UpgradeBtn")
        .field("upgradeType", &UBt::upgradeType)
        .field("upgradeStatusTxt", &UBt::upgradeStatusTxt)
        .field("lvlTxt", &UBt::lvlTxt)
        .field("priceTxt", &UBt::priceTxt)
        .field("tutorialArrow", &UBt::tutorialArrow)
        .field("canBuyMark", &UBt::canBuyMark)
        .field("upgradeBtnTransform", &UBt::upgradeBtnTransform)
        .field("bgImg", &UBt::bgImg)
        .field("normalColor", &UBt::normalColor)
        .field("pointerDownColor", &UBt::pointerDownColor)
        .field("disableColor", &UBt::disableColor)
        .op("SetUpBtn", &UBt::SetUpBtn)
        .op("OnPointerDown", &UBt::OnPointerDown)
        .op("OnPointerUp", &UBt::OnPointerUp)
        .op("OnClickUpgrade", &UBt::OnClickUpgrade);

    // No fields: the houses are found as the children of the object, and start() sets them rising.
    r.add<HousesController>("HousesController");
    // A virtualCameraNoise given here lasts only while VirtualCamera is empty, since start()
    // otherwise overwrites it. Shake returns a routine, so its op is a lambda that hands it to
    // startRoutine, and the lambda form states its argument kind, here none.
    r.add<HouseRandomizer>("HouseRandomizer")
        .field("ShakeAmplitude", &HouseRandomizer::ShakeAmplitude)
        .field("VirtualCamera", &HouseRandomizer::VirtualCamera)
        .field("virtualCameraNoise", &HouseRandomizer::virtualCameraNoise)
        // Bound in the scene (a house's rise); runs on the house.
        .op("Shake", eng::ArgKind::None,
            [](HouseRandomizer& h, const eng::OpArg&) { eng::startRoutine(h, h.Shake()); });
    r.add<BuiltExpand>("BuiltExpand").field("expandFences", &BuiltExpand::expandFences);
    // The strings follow the members letter for letter, the small b in tutorialMoneybool included.
    r.add<BuiltUban>("BuiltUban")
        .field("uban", &BuiltUban::uban)
        .field("tutorialMoney", &BuiltUban::tutorialMoney)
        .field("tutorialMoneybool", &BuiltUban::tutorialMoneybool);
}

} // namespace game
