#include "game/register.h"

namespace game {

void registerCameraTypes() {}

} // namespace game
