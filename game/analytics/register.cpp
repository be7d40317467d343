#include "game/register.h"

namespace game {

void registerAnalyticsTypes() {}

} // namespace game
