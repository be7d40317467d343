/*
 * Finds a font size at which a text fits its box by asking the measurer at a bounded number of
 * sizes.
 */
#include "engine/ui/text_fit.h"

namespace eng {

bool textFits(const TextMeasurer& measurer, std::string_view text, float fontSize, Vec2 box, bool wrap) {
    const Vec2 m = measurer.measure(text, fontSize, wrap ? box.x : 0);
    const float slack = 0.5f + 0.002f * fontSize;
    return m.x <= box.x + slack && m.y <= box.y + slack;
}

float fitFontSize(const TextMeasurer& measurer, std::string_view text, float fontSize, Vec2 box, bool wrap,
                  float minShare) {
    if (text.empty() || fontSize <= 0 || textFits(measurer, text, fontSize, box, wrap)) return fontSize;
    if (box.x <= 0 || box.y <= 0) return fontSize * minShare;
    // Wrapping makes the fit a step function of the size, so search rather than scale once.
    float lo = fontSize * minShare, hi = fontSize;
    if (!textFits(measurer, text, lo, box, wrap)) return lo;
    // lo is always a size that fitted and hi one that did not, so lo is the answer wherever the
    // loop stops. From 36 with a share of 0.3 the gap is 25.2 and falls below 0.25 after 7
    // halvings.
    for (int i = 0; i < 12 && hi - lo > 0.25f; ++i) {
        const float mid = 0.5f * (lo + hi);
        (textFits(measurer, text, mid, box, wrap) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace eng
