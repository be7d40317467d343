#pragma once
// Short names for the engine's UI components the HUD is built from.

#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"

namespace game {

using TextLabel = eng::UiLabel;
using Image = eng::UiImage;
using Joystick = eng::UiJoystick;

} // namespace game
