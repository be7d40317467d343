#include "game/register.h"

namespace game {

void registerUiTypes() {}

} // namespace game
