#pragma once
// Rectangle layout for the UI, as plain math: where a rectangle sits in its parent (anchors,
// pivot, size, offset), how large canvas units are on a given screen, and the safe area.
// Canvas units have their origin at the bottom-left corner of the canvas and y up.

#include <cstdint>

#include "engine/core/math.h"

namespace eng {

struct UiBox {
    Vec2 min{0, 0};
    Vec2 size{0, 0};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // (0, 0) is the bottom-left corner, (1, 1) the top-right one.
    Vec2 pointAt(Vec2 normalized) const { return min + size * normalized; }
    // Bottom and left edges inclusive, top and right exclusive.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
};

// Screen edges in pixels that the UI keeps clear: notches, rounded corners, the home bar.
struct UiInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Where a rectangle sits in its parent. Anchors are fractions of the parent; when a pair of
// anchors differs on an axis the rectangle stretches with the parent on that axis.
struct UiLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Added to the span between the anchors: the plain size where they meet, and a grow (or,
    // negative, an inset shared by both sides) where they stretch.
    Vec2 size{100, 100};
    // The pivot's distance from the anchor point (the anchors' span read at the pivot).
    Vec2 offset{0, 0};
};

struct UiPlacement {
    UiBox box;
    Vec2 anchorPoint{0, 0};
    Vec2 pivotPoint{0, 0};
};

// A rectangle that would come out with a negative size keeps its pivot point and gets size 0.
UiPlacement placeInParent(const UiBox& parent, const UiLayout& layout);
// The box of `size` whose pivot lies on `pivotPoint`.
UiBox boxAroundPivot(Vec2 pivotPoint, Vec2 pivot, Vec2 size);
// The overlap of two boxes; size 0 where they do not overlap.
UiBox intersect(const UiBox& a, const UiBox& b);

enum class UiScaleMode : std::uint8_t {
    MatchWidth,  // the reference width fills the screen's width
    MatchHeight, // the reference height fills the screen's height
    // The whole reference fits on the screen: the smaller of the two ratios. A portrait layout
    // keeps its size on phones and does not blow up on a landscape monitor.
    Fit,
};

// Screen pixels per canvas unit. A degenerate reference or screen gives 1.
float canvasScale(Vec2 screenSize, Vec2 referenceResolution, UiScaleMode mode);

// The part of a canvas of `canvasSize` units clear of the insets (given in screen pixels, with
// `scale` pixels per unit). Insets that meet leave a box of size 0.
UiBox safeBox(Vec2 canvasSize, const UiInsets& insets, float scale);

} // namespace eng
