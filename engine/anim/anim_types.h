#pragma once

namespace eng {
// Registers the animator, its controller structs and enums for scene files and events.
void registerAnimTypes();
} // namespace eng
