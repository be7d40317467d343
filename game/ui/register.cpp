/*
 * Publishes the UI behaviours in the engine's registry under string names, with the members a
 * scene may set and the methods its bindings may call. Scene data uses the same strings, as in
 * {"type": "LocalText", "fields": {"key": "settings.music"}}, so a name has to stay in step with
 * the scenes even when the C++ member is renamed. It all happens in one call, registerUiTypes,
 * which has to come before the loading of any scene that names these types.
 */
#include "game/register.h"
#include "engine/scene/registry.h"
#include "game/economy/upgrade_panel.h"
#include "game/ui/guide.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/local_text.h"
#include "game/ui/material_hud_box.h"
#include "game/ui/money_hud.h"
#include "game/ui/on_foot_guide.h"
#include "game/ui/settings_panel.h"
#include "game/ui/shown_on_foot.h"
#include "game/ui/town_travel.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_hint.h"
#include "game/ui/tutorial_point.h"
#include "game/ui/ui_controller.h"

namespace game {

// Registers once per process: the first call sets done before it adds anything, and a later call
// returns without touching the registry, so callers need not agree on who goes first.
void registerUiTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    r.add<UIController>("UIController")
        .field("fpsTxt", &UIController::fpsTxt)
        .field("inGamePanel", &UIController::inGamePanel);

    r.add<InGamePanel>("InGamePanel")
        .field("joystick", &InGamePanel::joystick)
        .field("fadeImg", &InGamePanel::fadeImg)
        .field("currentLevelTxt", &InGamePanel::currentLevelTxt)
        .field("levelProgressFiller", &InGamePanel::levelProgressFiller)
        .field("money_MaterialHudBox", &InGamePanel::money_MaterialHudBox)
        .field("wood_MaterialHudBox", &InGamePanel::wood_MaterialHudBox)
        .field("upgradePanel", &InGamePanel::upgradePanel)
        .op("UpdateMoneyCountTxt", &InGamePanel::UpdateMoneyCountTxt);

    // Travel is open to scene bindings, yet TownTravel::awake already hooks it to travelButton, so
    // filling in that field is enough to make the button work.
    r.add<TownTravel>("TownTravel")
        .field("townLabel", &TownTravel::townLabel)
        .field("travelButton", &TownTravel::travelButton)
        .field("travelLabel", &TownTravel::travelLabel)
        .op("Travel", &TownTravel::Travel);

    r.add<MaterialHudBox>("MaterialHudBox").field("countTxt", &MaterialHudBox::countTxt);
    r.add<MoneyHud>("MoneyHud").field("hudText", &MoneyHud::hudText);

    r.add<Indicator>("Indicator")
        .field("distanceToHide", &Indicator::distanceToHide)
        .field("maxDistanceToHide", &Indicator::maxDistanceToHide)
        .field("haveMaxDistance", &Indicator::haveMaxDistance)
        .field("indicatorObj", &Indicator::indicatorObj)
        .field("target", &Indicator::target);

    r.add<TutorialPoint>("TutorialPoint")
        .field("tutorialPointIndex", &TutorialPoint::tutorialPointIndex)
        .field("tutorialView", &TutorialPoint::tutorialView);

    using TC = TutorialController;
    // The lambda fits a one-argument binding to a three-argument method: a binding with 3 calls
    // OnCompleteTutorialStep(3, true, true). ArgKind::Int and std::get<int> have to name the same
    // type, since std::get throws when the variant holds another.
    r.add<TC>("TutorialController")
        .field("playerTutorialIndexes", &TC::playerTutorialIndexes)
        .field("busTutorialIndexes", &TC::busTutorialIndexes)
        .field("activeTutorialIndex", &TC::activeTutorialIndex)
        .op("FindActiveTutorialPoint", &TC::FindActiveTutorialPoint)
        // Scene bindings carry one argument: the step, always found and saved at once.
        .op("OnCompleteTutorialStep", eng::ArgKind::Int,
            [](TC& t, const eng::OpArg& a) { t.OnCompleteTutorialStep(std::get<int>(a), true, true); });

    // The entries of hints are catalogue keys looked up through Texts, not finished sentences.
    r.add<TutorialHint>("TutorialHint")
        .field("hints", &TutorialHint::hints)
        .field("shortOfMoney", &TutorialHint::shortOfMoney)
        .field("label", &TutorialHint::label)
        .field("view", &TutorialHint::view);

    // These lines are catalogue keys too; one the catalogue lacks shows as the bare key.
    r.add<Guide>("Guide").field("lines", &Guide::lines);
    r.add<OnFootGuide>("OnFootGuide")
        .field("boardingSpot", &OnFootGuide::boardingSpot)
        .field("backToTruck", &OnFootGuide::backToTruck);
    r.add<LocalText>("LocalText").field("key", &LocalText::key);
    r.add<ShownOnFoot>("ShownOnFoot").field("view", &ShownOnFoot::view);

    using SP = SettingsPanel;
    // SettingsPanel::awake already listens to the buttons given here, and the ops reach the same
    // methods. A scene that also bound ToggleMusic to musicToggle would run it twice per tap and
    // leave the music as it was. onText and offText take catalogue keys, not the words shown.
    // References left empty are skipped by the panel's null checks.
    r.add<SP>("SettingsPanel")
        .field("gearButton", &SP::gearButton)
        .field("panel", &SP::panel)
        .field("closeButton", &SP::closeButton)
        .field("musicToggle", &SP::musicToggle)
        .field("soundsToggle", &SP::soundsToggle)
        .field("vibrationToggle", &SP::vibrationToggle)
        .field("sharpScreenToggle", &SP::sharpScreenToggle)
        .field("reducedMotionToggle", &SP::reducedMotionToggle)
        .field("largeTextToggle", &SP::largeTextToggle)
        .field("languageButton", &SP::languageButton)
        .field("musicState", &SP::musicState)
        .field("soundsState", &SP::soundsState)
        .field("vibrationState", &SP::vibrationState)
        .field("sharpScreenState", &SP::sharpScreenState)
        .field("reducedMotionState", &SP::reducedMotionState)
        .field("largeTextState", &SP::largeTextState)
        .field("languageState", &SP::languageState)
        .field("pausedLabel", &SP::pausedLabel)
        .field("onText", &SP::onText)
        .field("offText", &SP::offText)
        .field("onColor", &SP::onColor)
        .field("offColor", &SP::offColor)
        .op("Open", &SP::Open)
        .op("Close", &SP::Close)
        .op("ToggleMusic", &SP::ToggleMusic)
        .op("ToggleSounds", &SP::ToggleSounds)
        .op("ToggleVibration", &SP::ToggleVibration)
        .op("ToggleSharpScreen", &SP::ToggleSharpScreen)
        .op("ToggleReducedMotion", &SP::ToggleReducedMotion)
        .op("ToggleLargeText", &SP::ToggleLargeText)
        .op("NextLanguage", &SP::NextLanguage);
}

} // namespace game
