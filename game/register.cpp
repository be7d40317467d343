#include "game/register.h"

namespace game {

void registerGameTypes() {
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
}

} // namespace game
