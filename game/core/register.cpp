#include "game/register.h"

namespace game {

void registerCoreTypes() {}

} // namespace game
