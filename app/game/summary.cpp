/*
 * Collects a run's results from the game's singletons and the live scene, and turns them into one
 * line of text. A missing manager leaves its fields at their zero defaults; without a GameManager,
 * whose scene is the one searched, the district counts stay zero too. The sound levels are neither
 * filled in nor printed here.
 */
#include "app/game/summary.h"

#include <vector>

#include "engine/scene/scene.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/towns.h"
#include "game/economy/construction.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/tutorial_controller.h"

namespace app {

RunSummary summarize() {
    RunSummary s;
    if (auto* gm = game::GameManager::instance.get()) {
        s.money = gm->playerMoneyAmount;
        s.wrecksCarried = gm->playerCarAmount;
    }
    if (auto* gc = game::GameController::instance.get()) s.levelIndex = gc->levelIndex;
    if (auto* tc = game::TutorialController::instance.get()) s.tutorialStep = tc->activeTutorialIndex;
    s.townsFinished = game::townsFinished();
    // Built sites hide themselves, so the whole tree is searched, inactive objects included.
    if (!game::GameManager::instance) return s;
    // The stack starts with the scene's roots, and each object taken off it pushes its children.
    // The visiting order does not matter, since the walk only adds up counts.
    std::vector<eng::Transform*> todo(game::GameManager::instance->scene().roots().begin(),
                                      game::GameManager::instance->scene().roots().end());
    while (!todo.empty()) {
        eng::Transform* t = todo.back();
        todo.pop_back();
        if (const auto* site = t->object().getComponent<game::Construction>())
            s.districtsBuilt += site->isExpandConstruction && site->unlocked;
        if (const auto* cleaner = t->object().getComponent<game::UbaniCleaner>())
            s.districtsCleaned += cleaner->cleaned;
        for (eng::Transform* c : t->children())
            todo.push_back(c);
    }
    return s;
}

std::string formatSummary(const RunSummary& s) {
    return "money " + std::to_string(s.money) + ", level index " + std::to_string(s.levelIndex) +
           ", tutorial step " + std::to_string(s.tutorialStep) + ", wrecks carried " +
           std::to_string(s.wrecksCarried) + ", districts built " + std::to_string(s.districtsBuilt) +
           ", cleaned " + std::to_string(s.districtsCleaned) + ", towns finished " +
           std::to_string(s.townsFinished);
}

} // namespace app
