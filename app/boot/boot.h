#pragma once
// The one way the game is set up on an engine, for the desktop and headless program, the
// browser, the headless tools and the tests: every type registered, the town's scene list,
// the device's parts handed to the game, the save bound, the UI measuring with the game's
// font. What differs between them is what they hand in.

#include <optional>
#include <string>

namespace eng {
class AnalyticsClient;
class Engine;
class KeyValueStore;
class PublisherKit;
class Vibrator;
} // namespace eng

namespace app {

struct GameBoot {
    // The save: bound as the game's one store until the caller binds another (or nothing,
    // which it does once the engine is gone). Null: no save.
    eng::KeyValueStore* store = nullptr;
    // The device's parts; any may be null. None is owned: each must outlive the engine.
    eng::AnalyticsClient* analytics = nullptr;
    eng::PublisherKit* publisherKit = nullptr;
    eng::Vibrator* vibrator = nullptr;
    // The start-up screen waits for a tap (a browser starts sound only from one).
    bool waitForTap = false;
    // The scenes.json to register the scenes from; null for a caller that builds its own.
    const char* sceneList = nullptr;
    // Text laid out with the game's font; without it, with fixed advances (tests of layout rules).
    bool gameFont = true;
};

// Registers every engine, game and demo type with the registry (safe to call again).
void registerAllTypes();

// Sets the game up on `engine`, before any scene is loaded. An error names what went wrong
// (a scene list that cannot be read); nothing is bound or handed over then.
std::optional<std::string> bootGame(eng::Engine& engine, const GameBoot& boot);

} // namespace app
