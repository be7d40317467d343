#pragma once
// What the game needs from the device, handed in by the app or by a test. The pointers
// are not owned; any of them may be null (a headless run without analytics, say). The save
// store is not here: SaveSystemManager::Bind is the game's one door to it.

#include "engine/scene/engine.h"

namespace eng {
class AnalyticsClient;
class PublisherKit;
class Vibrator;
} // namespace eng

namespace game {

class Devices : public eng::Service {
public:
    explicit Devices(eng::Engine&) {}
    eng::AnalyticsClient* analytics = nullptr;
    eng::PublisherKit* publisherKit = nullptr;
    eng::Vibrator* vibrator = nullptr;
    // The start-up screen waits for a tap before the game (a browser starts sound only from one).
    bool waitForTap = false;
};

} // namespace game
