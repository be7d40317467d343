#pragma once
// What the game needs from the device, handed in by the app or by a test. The pointers
// are not owned; any of them may be null (a headless run without analytics, say).

#include "engine/scene/engine.h"

namespace eng {
class KeyValueStore;
class AnalyticsClient;
class PublisherKit;
class Vibrator;
} // namespace eng

namespace game {

class Devices : public eng::Service {
public:
    explicit Devices(eng::Engine&) {}
    eng::KeyValueStore* store = nullptr;
    eng::AnalyticsClient* analytics = nullptr;
    eng::PublisherKit* publisherKit = nullptr;
    eng::Vibrator* vibrator = nullptr;
};

} // namespace game
