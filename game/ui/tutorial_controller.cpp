/*
 * Turns the tutorial's step number into what the player sees and moves it on. Enabling loads the
 * number from the save, FindActiveTutorialPoint looks up the marker that carries it, and
 * OnCompleteTutorialStep raises it and, if asked, searches again. A completion is ignored until a
 * search has found a marker, so the search has to run first.
 */
#include "game/ui/tutorial_controller.h"

#include <algorithm>
#include <cstdint>

#include "engine/scene/scene.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/character/player_controller.h"
#include "game/core/save_system_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/indicator.h"

namespace game {

eng::Ref<TutorialController> TutorialController::instance;

namespace {
bool contains(const std::vector<int>& steps, int step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}
} // namespace

void TutorialController::awake() {
    instance = eng::Ref<TutorialController>(this);
}

void TutorialController::onEnable() {
    activeTutorialIndex = SaveSystemManager::LoadField(kStepKey, activeTutorialIndex, 0, INT32_MAX);
}

void TutorialController::FindActiveTutorialPoint() {
    // A repeated call for the same step ends here, so it neither rescans the scene nor reports the
    // step's start again.
    if (activeTutorialPoint && activeTutorialPoint->tutorialPointIndex == activeTutorialIndex) return;

    activeTutorialPoint = {};
    Indicator* playerArrow =
        PlayerController::instance ? PlayerController::instance->tutorialIndicator.get() : nullptr;
    // Both arrows lose their target before the search, so a step without a marker, or outside an
    // arrow's list, doesn't leave that arrow on the previous place.
    if (playerArrow) playerArrow->target = {};
    TruckController::instance->tutorialIndicator->target = {};

    allTutorialPoints.clear();
    for (TutorialPoint* point : scene().findAll<TutorialPoint>())
        allTutorialPoints.emplace_back(point);

    for (const eng::Ref<TutorialPoint>& point : allTutorialPoints) {
        if (point->tutorialPointIndex != activeTutorialIndex) continue;
        activeTutorialPoint = point;
        const eng::Ref<eng::Object> marker(&point->object());
        if (playerArrow && contains(playerTutorialIndexes, activeTutorialIndex)) playerArrow->target = marker;
        if (contains(busTutorialIndexes, activeTutorialIndex))
            TruckController::instance->tutorialIndicator->target = marker;
        point->tutorialView->setActive(true);
        if (TaviEventsManager::instance)
            TaviEventsManager::instance->CallTutorialStepStarted(activeTutorialIndex);
        return;
    }
}

void TutorialController::OnCompleteTutorialStep(int _index, bool findInstantly, bool saveStep) {
    if (!activeTutorialPoint) return;
    // At step 2 a report of 1 or 3 is dropped, while -1 passes and completes step 2.
    if (_index >= 0 && _index != activeTutorialIndex) return;

    // The step's report goes out after the step's commit (a kill between them repeated it).
    SaveBatch together;
    // Sent before the number goes up, so it names the finished step.
    if (TaviEventsManager::instance)
        TaviEventsManager::instance->CallTutorialStepCompleted(activeTutorialIndex);
    activeTutorialPoint->tutorialView->setActive(false);
    activeTutorialIndex += 1;
    if (saveStep) SaveSystemManager::SaveField(kStepKey, activeTutorialIndex);
    if (findInstantly) FindActiveTutorialPoint();
}

} // namespace game
