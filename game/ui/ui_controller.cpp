/*
 * Publishes the controller as the shared instance once it awakes.
 */
#include "game/ui/ui_controller.h"

namespace game {

eng::Ref<UIController> UIController::instance;

void UIController::awake() {
    instance = eng::Ref<UIController>(this);
}

} // namespace game
