#pragma once
// What the UI draws in one frame, as plain data for a renderer: layers of coloured quads
// (plain, rounded, circular, partly filled, or showing a named sprite) and text runs.
//
// A screen layer is in screen pixels from the top-left corner, y down. A world layer's
// `transform` places its units (x right, y down, z = 0) in the world; it is drawn with depth
// against the scene. Layers are listed in drawing order (world layers first); inside a layer,
// later items lie on top.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace eng {

enum class UiShape : std::uint8_t { Rect, Rounded, Circle };

enum class UiFillMethod : std::uint8_t {
    None,       // drawn whole
    Horizontal, // a bar growing from the left or right edge
    Vertical,   // a bar growing from the bottom or top edge
    Radial,     // a pie growing around the centre from the origin edge's middle
};

// The edge a fill grows from: Horizontal uses Left or Right, Vertical Bottom or Top, Radial any.
enum class UiFillOrigin : std::uint8_t { Left, Right, Bottom, Top };

enum class UiTextAlign : std::uint8_t { Left, Center, Right };
enum class UiTextVAlign : std::uint8_t { Top, Middle, Bottom };

// x, y is the top-left corner in the layer's units, y down.
struct UiDrawRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct UiDrawQuad {
    UiDrawRect rect;
    Color color{1, 1, 1, 1};
    std::string sprite; // a named sprite or icon drawn tinted by `color`; empty for plain colour
    UiShape shape = UiShape::Rect;
    float cornerRadius = 0; // Rounded, in the layer's units
    UiFillMethod fill = UiFillMethod::None;
    float fillAmount = 1; // 0 to 1
    UiFillOrigin fillOrigin = UiFillOrigin::Left;
    bool fillClockwise = true; // Radial, as seen on screen
};

struct UiDrawText {
    UiDrawRect rect; // the box the text is aligned in
    std::string text;
    float fontSize = 36; // em height in the layer's units
    Color color{1, 1, 1, 1};
    UiTextAlign align = UiTextAlign::Center;
    UiTextVAlign vAlign = UiTextVAlign::Middle;
    bool wrap = false; // break lines at spaces to fit the box's width
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0; // in the layer's units; 0 for none
};

using UiDrawItem = std::variant<UiDrawQuad, UiDrawText>;

struct UiDrawLayer {
    bool world = false;
    Mat4 transform{1}; // world layers only
    std::vector<UiDrawItem> items;
};

struct UiDrawList {
    Vec2 screenSize{0, 0};
    std::vector<UiDrawLayer> layers;

    void clear() {
        layers.clear();
        screenSize = {0, 0};
    }
};

} // namespace eng
