#include "game/register.h"
#include "engine/scene/registry.h"
#include "game/character/player_controller.h"

namespace game {

void registerCharacterTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();

    using PC = PlayerController;
    r.add<PC>("PlayerController")
        .field("vacuum", &PC::vacuum)
        .field("moneyReceivePoint", &PC::moneyReceivePoint)
        .field("bagControlPoint", &PC::bagControlPoint)
        .field("bagControlPointTwo", &PC::bagControlPointTwo)
        .field("fullTextSpawnPoint", &PC::fullTextSpawnPoint)
        .field("randTextPopUpPointPlayer", &PC::randTextPopUpPointPlayer)
        .field("randTextPopUpPointTruck", &PC::randTextPopUpPointTruck)
        .field("randTextPopUpPrefab", &PC::randTextPopUpPrefab)
        .field("randTextGarbagePopUpPoint", &PC::randTextGarbagePopUpPoint)
        .field("randTextGarbagePopUpPrefab", &PC::randTextGarbagePopUpPrefab)
        .field("tutorialIndicator", &PC::tutorialIndicator)
        .op("UpdateMoneyCount", &PC::UpdateMoneyCount)
        .op("SpawnRandTextPopup", &PC::SpawnRandTextPopup)
        .op("SpawnRandGarbageTextPopup", &PC::SpawnRandGarbageTextPopup);
}

} // namespace game
