#pragma once
// Texts that fit their box on every screen: a label's text that would spill out of its
// rectangle is drawn smaller until it fits (after breaking into lines, for labels that wrap),
// so a long hint or a seven-digit balance never runs past its pill or the screen's edge.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/text_measurer.h"

namespace eng {

// The largest size up to `fontSize` at which `text` fits inside `box` (width and height, the
// same units), breaking lines at the box's width when `wrap`. It never goes below
// `fontSize * minShare`; a text that does not fit even there gets that size.
float fitFontSize(const TextMeasurer& measurer, std::string_view text, float fontSize, Vec2 box, bool wrap,
                  float minShare = 0.3f);

// Whether `text` at `fontSize` lies inside `box` (a hair of slack for rounding).
bool textFits(const TextMeasurer& measurer, std::string_view text, float fontSize, Vec2 box, bool wrap);

} // namespace eng
