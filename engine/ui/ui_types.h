#pragma once

namespace eng {
// Registers the UI components, their fields and operations, and the UI enums for scene files
// and scene events. Safe to call more than once.
void registerUiTypes();
} // namespace eng
