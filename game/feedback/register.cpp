#include "game/register.h"

namespace game {

void registerFeedbackTypes() {}

} // namespace game
