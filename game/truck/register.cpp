#include "game/register.h"

namespace game {

void registerTruckTypes() {}

} // namespace game
