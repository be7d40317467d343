#pragma once
// What a player sees of the game's guidance, and nothing more: the line in the hint banner,
// which way the yellow arrow points on the screen, and the upgrade panel's cards when it is
// open. Tests play as a first-time player from this alone (headless and in the browser, where
// the page reads it through the game's state), so they find what a player would miss.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
} // namespace eng

namespace game {

struct PlayerViewCard {
    std::string name, price;
    bool buyable = false;   // drawn in its normal colour, not the disabled one
    eng::Vec2 centre{0, 0}; // screen pixels, top-left origin, y down
};

struct PlayerView {
    std::string hint; // empty while the banner is hidden
    // The arrow's heading on the screen (unit, y down); none while it is hidden.
    std::optional<eng::Vec2> arrow;
    bool panelOpen = false;
    std::vector<PlayerViewCard> cards;
};

PlayerView playerView(eng::Engine& engine);

// A world point on the screen (pixels, top-left origin, y down) through the main camera; none
// behind it.
std::optional<eng::Vec2> toScreen(eng::Engine& engine, eng::Vec3 world);

} // namespace game
