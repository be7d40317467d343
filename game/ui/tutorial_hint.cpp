#include "game/ui/tutorial_hint.h"

#include "game/ui/tutorial_controller.h"

namespace game {

std::string TutorialHint::hintFor(int step) const {
    if (step < 0 || static_cast<std::size_t>(step) >= hints.size()) return {};
    return hints[static_cast<std::size_t>(step)];
}

void TutorialHint::show() {
    const TutorialController* tutorial = TutorialController::instance.get();
    const std::string line = tutorial ? hintFor(tutorial->activeTutorialIndex) : std::string();
    if (label && label->text != line) label->setText(line);
    if (view && view->activeSelf() == line.empty()) view->setActive(!line.empty());
}

} // namespace game
