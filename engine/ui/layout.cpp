/*
 * Works out boxes from anchors, pivots, sizes and offsets, the pixels per canvas unit, and the
 * area clear of the screen's insets, without keeping any state.
 */
#include "engine/ui/layout.h"

#include <algorithm>

namespace eng {

UiBox boxAroundPivot(Vec2 pivotPoint, Vec2 pivot, Vec2 size) {
    size = glm::max(size, Vec2(0));
    return {pivotPoint - pivot * size, size};
}

UiPlacement placeInParent(const UiBox& parent, const UiLayout& layout) {
    Vec2 lo = parent.pointAt(layout.anchorMin);
    Vec2 hi = parent.pointAt(layout.anchorMax);
    UiPlacement p;
    // In a parent from 0 to 200, anchors 0 and 1 with pivot 0.5 give an anchor point of 100; with
    // no offset, a layout size of -20 then makes a box 180 wide, from 10 to 190.
    p.anchorPoint = lo + (hi - lo) * layout.pivot;
    p.pivotPoint = p.anchorPoint + layout.offset;
    p.box = boxAroundPivot(p.pivotPoint, layout.pivot, (hi - lo) + layout.size);
    return p;
}

UiBox intersect(const UiBox& a, const UiBox& b) {
    Vec2 lo = glm::max(a.min, b.min);
    Vec2 hi = glm::min(a.max(), b.max());
    return {lo, glm::max(hi - lo, Vec2(0))};
}

float canvasScale(Vec2 screenSize, Vec2 referenceResolution, UiScaleMode mode) {
    if (mode == UiScaleMode::Fit) {
        // Written as !(x > 0) so that NaN also ends in the fallback of 1.
        if (!(screenSize.x > 0) || !(screenSize.y > 0) || !(referenceResolution.x > 0) ||
            !(referenceResolution.y > 0))
            return 1;
        return std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
    }
    float screen = mode == UiScaleMode::MatchWidth ? screenSize.x : screenSize.y;
    float reference = mode == UiScaleMode::MatchWidth ? referenceResolution.x : referenceResolution.y;
    if (!(screen > 0) || !(reference > 0)) return 1;
    return screen / reference;
}

UiBox safeBox(Vec2 canvasSize, const UiInsets& insets, float scale) {
    auto units = [scale](float pixels) { return std::max(0.0f, pixels) / scale; };
    Vec2 lo{units(insets.left), units(insets.bottom)};
    Vec2 hi{canvasSize.x - units(insets.right), canvasSize.y - units(insets.top)};
    hi = glm::max(hi, lo);
    return {lo, hi - lo};
}

} // namespace eng
