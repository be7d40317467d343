/*
 * Tells the engine's registry, by text name, about two enums of GameController and four classes,
 * pairing each quoted name with an enum value, a member pointer or, for the one operation, a
 * lambda. A single function does it all on its first call. The quoted names are separate from the
 * C++ identifiers, so renaming a member leaves its registered name as it was until the text is
 * edited too.
 */
#include "game/register.h"
#include "engine/scene/registry.h"
#include "game/camera/camera_shaker.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/save_system_manager.h"
#include "game/core/splash_screen_controller.h"
#include "game/economy/upgrade_btn.h"
#include "game/traffic/car_spawner.h"

namespace game {

void registerCoreTypes() {
    // Lives for the whole run, so a second call adds nothing twice. It is set before the first
    // registration, which makes even a nested call return at once. Nothing guards it between
    // threads.
    static bool done = false;
    if (done) return;
    done = true;
    // Bound by reference: plain auto would ask for a copy, and whatever was added to it would end
    // with this function.
    auto& r = eng::registry();

    using MT = GameController::MaterialTypes;
    using UT = GameController::UpgradeTypes;
    r.addEnum<MT>("MaterialTypes", {{"None", MT::None}, {"Car", MT::Car}});
    // Each of these three kinds has a matching trio of fields on GameManager below: its values,
    // its prices and its index. A new kind would need its own trio there as well as an entry here.
    r.addEnum<UT>("UpgradeTypes", {{"Speed", UT::Speed}, {"Level", UT::Level}, {"Capacity", UT::Capacity}});

    // Only an operation is registered, no field, since the save state is static. The lambda
    // ignores its instance and argument for the same reason. Running it drops saves still waiting
    // for a commit, erases the whole store and then lets queued reports go out.
    r.add<SaveSystemManager>("SaveSystemManager")
        .op("ClearAllData", eng::ArgKind::None,
            [](SaveSystemManager&, const eng::OpArg&) { SaveSystemManager::ClearAllData(); });

    using GM = GameManager;
    // The member pointer carries the field's type, so changing a member's type needs no edit here
    // as long as the registry accepts the new one. The texts keep the members' exact spelling, odd
    // ones included; correcting one changes the name the registry knows.
    r.add<GM>("GameManager")
        .field("tutorialOn", &GM::tutorialOn)
        .field("punchScaler", &GM::punchScaler)
        .field("usePunchScale", &GM::usePunchScale)
        .field("jumpPower", &GM::jumpPower)
        .field("forwardPower", &GM::forwardPower)
        .field("knockbackPower", &GM::knockbackPower)
        .field("knockbackJumpPower", &GM::knockbackJumpPower)
        .field("playerMoneyAmount", &GM::playerMoneyAmount)
        .field("playerCarAmount", &GM::playerCarAmount)
        .field("carMaxCapacity", &GM::carMaxCapacity)
        .field("truckMoveSpeed", &GM::truckMoveSpeed)
        .field("truckRotateSpeed", &GM::truckRotateSpeed)
        .field("truckDamage", &GM::truckDamage)
        .field("forcePowerOnSmash", &GM::forcePowerOnSmash)
        .field("ForcePowerZevit", &GM::ForcePowerZevit)
        .field("timeAfterCarCanBeStacked", &GM::timeAfterCarCanBeStacked)
        .field("magnetTime", &GM::magnetTime)
        .field("magnetRange", &GM::magnetRange)
        .field("maxRotationOnStacked", &GM::maxRotationOnStacked)
        .field("resetRotationInSeconds", &GM::resetRotationInSeconds)
        .field("distanceEachCars", &GM::distanceEachCars)
        .field("stackedCarScaleValue", &GM::stackedCarScaleValue)
        .field("stackCarScalingTime", &GM::stackCarScalingTime)
        .field("forcePowerOnCarParts", &GM::forcePowerOnCarParts)
        .field("forcePowerZevitCarParts", &GM::forcePowerZevitCarParts)
        .field("materialTransferJumpPower", &GM::materialTransferJumpPower)
        .field("materialTransferJumpCount", &GM::materialTransferJumpCount)
        .field("materialBoxShredderDownTime", &GM::materialBoxShredderDownTime)
        .field("moneyCountPerTransfer", &GM::moneyCountPerTransfer)
        .field("duplicationOfMoneyTransferInSeconds", &GM::duplicationOfMoneyTransferInSeconds)
        .field("sendMoneyEverySeconds", &GM::sendMoneyEverySeconds)
        .field("delayOnPortPreparing", &GM::delayOnPortPreparing)
        .field("delayOnTriggerPreparing", &GM::delayOnTriggerPreparing)
        .field("delayPerExchange", &GM::delayPerExchange)
        .field("materialBoxTransferTime", &GM::materialBoxTransferTime)
        .field("boxCountPerExchange", &GM::boxCountPerExchange)
        .field("duplicationOfMaterialTransferInSeconds", &GM::duplicationOfMaterialTransferInSeconds)
        .field("materialPrices", &GM::materialPrices)
        .field("gaparentebamdeTime", &GM::gaparentebamdeTime)
        .field("ramdenixaniIyosShreddershiTime", &GM::ramdenixaniIyosShreddershiTime)
        .field("speedUpgradeValues", &GM::speedUpgradeValues)
        .field("speedUpgradePrices", &GM::speedUpgradePrices)
        .field("speedUpgradeIndex", &GM::speedUpgradeIndex)
        .field("capacityUpgradeValues", &GM::capacityUpgradeValues)
        .field("capacityUpgradePrices", &GM::capacityUpgradePrices)
        .field("capacityUpgradeIndex", &GM::capacityUpgradeIndex)
        .field("levelUpgradeValues", &GM::levelUpgradeValues)
        .field("levelUpgradePrices", &GM::levelUpgradePrices)
        .field("levelUpgradeIndex", &GM::levelUpgradeIndex)
        .field("audioManager", &GM::audioManager)
        .field("hapticManager", &GM::hapticManager)
        .field("vfxManager", &GM::vfxManager);

    using GC = GameController;
    r.add<GC>("GameController")
        .field("levelIndex", &GC::levelIndex)
        .field("levelsBefore", &GC::levelsBefore)
        .field("moneyPrefab", &GC::moneyPrefab)
        .field("garbagePrtefab", &GC::garbagePrtefab)
        .field("smokeParticleOn_AI_CarDestroy", &GC::smokeParticleOn_AI_CarDestroy)
        .field("cameraShaker", &GC::cameraShaker)
        .field("carUpgradePlace", &GC::carUpgradePlace)
        .field("resourceCars", &GC::resourceCars)
        .field("tutorialMoney", &GC::tutorialMoney)
        .field("upgradeBtns", &GC::upgradeBtns)
        .field("mainJumpOnPlane", &GC::mainJumpOnPlane)
        .field("firstEverCarSpawner", &GC::firstEverCarSpawner)
        .field("enteredBase", &GC::enteredBase)
        .field("entrance", &GC::entrance)
        .field("tutorialCar", &GC::tutorialCar)
        .field("upgradeBuilding", &GC::upgradeBuilding);

    // The frame rate is handed to the engine in awake(), so a value set later has no effect
    // through this class. The prompt may stay unset, as the controller checks it before each use.
    // The tap flags and the remembered prompt text are run-time state and stay unregistered.
    r.add<SplashScreenController>("SplashScreenController")
        .field("targetFrameRate", &SplashScreenController::targetFrameRate)
        .field("tapPrompt", &SplashScreenController::tapPrompt);
}

} // namespace game
