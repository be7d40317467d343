/*
 * Writes the HUD's counters: an update finds its box, shows or hides it, sets the text and pulses
 * the label. Money is a plain number, while the other counter sets its value against the truck's
 * capacity, so GameManager must exist by the time a positive value arrives.
 */
#include "game/ui/in_game_panel.h"

#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"

namespace game {

void InGamePanel::Pulse(eng::UiLabel& label) {
    // Updates in quick succession would otherwise stack punches on one label; the text still
    // changes, only the pulse is skipped.
    if (eng::tween::isTweening(label.transform())) return;
    eng::tween::punchScale(label.transform(), ReducedMotion::of(label.engine()).punch(eng::Vec3(0.2f)), 0.2f,
                           10, 1);
}

void InGamePanel::UpdateMoneyCountTxt(int _value) {
    MaterialHudBox& box = *money_MaterialHudBox;
    box.object().setActive(true);
    box.countTxt->setText(std::to_string(_value));
    Pulse(*box.countTxt);
}

void InGamePanel::UpdateMaterialCountTxt(int _value, bool _targetIsMoneyBox,
                                         GameController::MaterialTypes _materialTypes) {
    MaterialHudBox* selectedMaterialHudBox = nullptr;
    // The money flag wins over the material type. Without it, a type other than Car finds no box
    // and ends in the error below.
    if (_targetIsMoneyBox)
        selectedMaterialHudBox = money_MaterialHudBox.get();
    else if (_materialTypes == GameController::MaterialTypes::Car)
        selectedMaterialHudBox = wood_MaterialHudBox.get();

    if (!selectedMaterialHudBox) {
        eng::log::error("selectedMaterialHudBox is null, Check InGamePanel Script MaterialHudBox fields");
        return;
    }
    // This holds for the money box too when the flag picks it, whereas UpdateMoneyCountTxt keeps a
    // zero on show.
    if (_value <= 0) {
        // An empty truck shows no wreck counter.
        selectedMaterialHudBox->object().setActive(false);
        return;
    }
    selectedMaterialHudBox->object().setActive(true);
    selectedMaterialHudBox->countTxt->setText(std::to_string(_value) + " / " +
                                              std::to_string(GameManager::instance->carMaxCapacity));
    Pulse(*selectedMaterialHudBox->countTxt);
}

} // namespace game
