#pragma once

namespace eng {
// Registers the particle effect component and its structs for scene files and events.
void registerFxTypes();
} // namespace eng
