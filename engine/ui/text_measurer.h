#pragma once
// How large a text comes out. The renderer supplies one backed by the game's font; the
// fixed-advance one stands in where there is no font (headless tests, tools).

#include <string_view>

#include "engine/core/math.h"

namespace eng {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of the widest line and height of all lines at this font size (the em height), in
    // the same units; lines break at '\n' and, when wrapWidth > 0, at spaces to fit it.
    // (0, 0) for empty text.
    virtual Vec2 measure(std::string_view text, float fontSize, float wrapWidth = 0) const = 0;
};

// Every code point advances `advance` ems; lines are `lineHeight` ems apart.
class FixedAdvanceMeasurer : public TextMeasurer {
public:
    explicit FixedAdvanceMeasurer(float advance = 0.5f, float lineHeight = 1.2f)
        : advance_(advance), lineHeight_(lineHeight) {}
    Vec2 measure(std::string_view text, float fontSize, float wrapWidth = 0) const override;

private:
    float advance_;
    float lineHeight_;
};

} // namespace eng
