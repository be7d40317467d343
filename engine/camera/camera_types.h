#pragma once

namespace eng {
// Registers the camera components, their fields and operations for scene files and events.
void registerCameraTypes();
} // namespace eng
