/*
 * Gathers what is on show to the player into one value: the hint's text, the arrow's direction on
 * the screen and the upgrade cards. playerView reads the scene afresh at each call and changes
 * nothing in it; whatever is not showing keeps the defaults of PlayerView. toScreen supplies the
 * projection that the arrow's direction is built on.
 */
#include "game/ui/player_view.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/character/player_controller.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_panel.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/tutorial_hint.h"
#include "game/ui/ui_controller.h"

namespace game {

// Gives screen coordinates with y growing downwards. A point outside the view is not clamped, so
// the result may lie beyond the screen's edges; nullopt means no camera, an empty screen or a
// point not clearly in front of the camera.
std::optional<eng::Vec2> toScreen(eng::Engine& engine, eng::Vec3 world) {
    const eng::CameraBrain* brain = eng::mainCamera(engine);
    const eng::Vec2 screen = engine.service<eng::UiSystem>().screenSize();
    if (!brain || screen.x <= 0 || screen.y <= 0) return std::nullopt;
    const eng::CameraPose& pose = brain->pose();
    const eng::Vec3 local = glm::inverse(pose.rotation) * (world - pose.position);
    // The division by depth below would mirror a point behind the camera and blow up near zero.
    if (local.z <= 0.05f) return std::nullopt;
    // The field of view is vertical, and the aspect ratio widens it sideways. At 90 degrees on
    // 1600 by 800, tanV is 1 and tanH 2, so a local point (2, 0, 2) lands at (1200, 400).
    const float tanV = std::tan(glm::radians(pose.fieldOfView) * 0.5f);
    const float tanH = tanV * screen.x / screen.y;
    return eng::Vec2((0.5f + 0.5f * local.x / (local.z * tanH)) * screen.x,
                     (0.5f - 0.5f * local.y / (local.z * tanV)) * screen.y);
}

PlayerView playerView(eng::Engine& engine) {
    PlayerView v;
    // With several hints showing, the last one found gives the text.
    for (const TutorialHint* hint : engine.scene().findAll<TutorialHint>())
        if (hint->view && hint->view->activeInHierarchy() && hint->label) v.hint = hint->label->text;

    // The arrow that is showing: the truck's while driving, the character's on foot.
    const Indicator* arrows[] = {
        TruckController::instance ? TruckController::instance->tutorialIndicator.get() : nullptr,
        PlayerController::instance ? PlayerController::instance->tutorialIndicator.get() : nullptr};
    // The truck's arrow is tried first, and the first one that yields a direction ends the search.
    for (const Indicator* arrow : arrows) {
        if (!arrow || !arrow->indicatorObj || !arrow->indicatorObj->activeInHierarchy()) continue;
        const eng::Transform& t = arrow->indicatorObj->transform();
        const std::optional<eng::Vec2> tail = toScreen(engine, t.position());
        const std::optional<eng::Vec2> head = toScreen(engine, t.position() + t.forward() * 5.0f);
        // An arrow pointing almost straight along the line of sight shrinks to a point on the
        // screen, and normalizing that would give a meaningless direction.
        if (!tail || !head || glm::length(*head - *tail) < 1e-3f) continue;
        v.arrow = glm::normalize(*head - *tail);
        break;
    }

    const UIController* ui = UIController::instance.get();
    const UpgradePanel* panel = ui && ui->inGamePanel ? ui->inGamePanel->upgradePanel.get() : nullptr;
    if (panel && panel->object().activeInHierarchy()) {
        v.panelOpen = true;
        for (const eng::Ref<UpgradeBtn>& b : panel->upgradeBtnsList) {
            // Unset entries are skipped, so a card's index can differ from its button's index in
            // the list.
            if (!b) continue;
            PlayerViewCard card;
            card.name = b->upgradeStatusTxt ? b->upgradeStatusTxt->text : std::string();
            card.price = b->priceTxt ? b->priceTxt->text : std::string();
            card.buyable = b->interactable;
            if (const eng::UiRect* r = b->object().getComponent<eng::UiRect>())
                card.centre = r->screenBox().center();
            v.cards.push_back(card);
        }
    }
    return v;
}

} // namespace game
