#include "game/ui/tutorial_hint.h"

#include "game/core/game_manager.h"
#include "game/ui/guide.h"
#include "game/ui/on_foot_guide.h"
#include "game/ui/texts.h"
#include "game/ui/tutorial_controller.h"

namespace game {

std::string TutorialHint::hintFor(int step) const {
    if (step < 0 || static_cast<std::size_t>(step) >= hints.size()) return {};
    return hints[static_cast<std::size_t>(step)];
}

void TutorialHint::show() {
    const TutorialController* tutorial = TutorialController::instance.get();
    // A game with the tutorial switched off has nobody leading it: no line either.
    const bool leading = tutorial && (!GameManager::instance || GameManager::instance->tutorialOn);
    std::string line = leading ? hintFor(tutorial->activeTutorialIndex) : std::string();
    if (leading && tutorial->activeTutorialIndex == TutorialStep::kFirstUpgrade && !shortOfMoney.empty() &&
        GameManager::instance && !GameManager::instance->CanPayAnUpgrade())
        line = shortOfMoney;
    // After the tutorial (or without it) the guide beside it has the line.
    if (line.empty() && (!tutorial || tutorial->activeTutorialIndex >= TutorialStep::kDone))
        if (const Guide* guide = object().getComponent<Guide>(); guide && guide->isActiveAndEnabled())
            line = guide->line();
    if (const OnFootGuide* onFoot = object().getComponent<OnFootGuide>();
        onFoot && onFoot->isActiveAndEnabled() && !onFoot->line().empty())
        line = onFoot->line();
    // The lines are catalogue keys; the label shows the player's language.
    const std::string_view shown = line.empty() ? std::string_view() : Texts::of(engine()).get(line);
    if (label && label->text != shown) label->setText(std::string(shown));
    if (view && view->activeSelf() == line.empty()) view->setActive(!line.empty());
}

} // namespace game
