#include "game/register.h"

namespace game {

void registerEconomyTypes() {}

} // namespace game
