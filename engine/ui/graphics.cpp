/*
 * Measures label text, keeps image fills in range and registers sprites with the UiSystem while
 * they are enabled.
 */
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

Vec2 UiLabel::preferredSize(const TextMeasurer& measurer, float width) const {
    return measurer.measure(text, std::max(0.0f, fontSize), wrap ? width : 0);
}

void UiImage::setFillAmount(float amount) {
    fillAmount = std::isnan(amount) ? 0 : clamp01(amount);
}

// fillAmount is public and can be written without setFillAmount, so the range is applied again on
// reading.
float UiImage::clampedFill() const {
    return std::isnan(fillAmount) ? 0 : clamp01(fillAmount);
}

void UiSprite::onEnable() {
    engine().service<UiSystem>().addSprite(*this);
}

void UiSprite::onDisable() {
    if (auto* ui = engine().findService<UiSystem>()) ui->removeSprite(*this);
}

} // namespace eng
