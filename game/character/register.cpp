#include "game/register.h"

namespace game {

void registerCharacterTypes() {}

} // namespace game
