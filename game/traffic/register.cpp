#include "game/register.h"

namespace game {

void registerTrafficTypes() {}

} // namespace game
