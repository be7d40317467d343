#pragma once
// Registers every game behaviour, its fields and its operations, so scene files can
// build them and scene events can call them. The engine's own types are registered by the
// app (eng::registerEngineTypes) before these; calling again does nothing.

namespace game {

void registerGameTypes();

// One per subsystem folder, each in its folder's register.cpp.
void registerCoreTypes();
void registerTruckTypes();
void registerTrafficTypes();
void registerEconomyTypes();
void registerCharacterTypes();
void registerUiTypes();
void registerCameraTypes();
void registerFeedbackTypes();
void registerAnalyticsTypes();
// The finish of a town and its panel (game/core/finish_register.cpp).
void registerFinishTypes();

} // namespace game
