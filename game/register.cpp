#include "game/register.h"

namespace game {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Feedback and core first: later types refer to their enums and structs.
    registerFeedbackTypes();
    registerCoreTypes();
    registerAnalyticsTypes();
    registerUiTypes();
    registerCameraTypes();
    registerTruckTypes();
    registerTrafficTypes();
    registerEconomyTypes();
    registerCharacterTypes();
    registerFinishTypes();
}

} // namespace game
