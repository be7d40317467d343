#pragma once
// The UI components the HUD is built from: a text label, an image and the on-screen
// joystick. They are stand-ins until the engine's UI module offers its own; then these
// names become aliases of the engine's types, so game code keeps using game::TextLabel,
// game::Image and game::Joystick.

#include <string>

#include "engine/core/color.h"
#include "engine/scene/component.h"

namespace game {

class TextLabel : public eng::Cloneable<TextLabel, eng::Component> {
public:
    std::string text;
    void setText(std::string value) { text = std::move(value); }
};

class Image : public eng::Cloneable<Image, eng::Component> {
public:
    eng::Color color{1, 1, 1, 1};
    float fillAmount = 1;
};

// Axis values in [-1, 1]; right and up are positive.
class Joystick : public eng::Cloneable<Joystick, eng::Component> {
public:
    float horizontalValue = 0;
    float verticalValue = 0;
    float horizontal() const { return horizontalValue; }
    float vertical() const { return verticalValue; }
};

} // namespace game
