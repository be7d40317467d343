#include "engine/ui/canvas.h"

#include <optional>

#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

void UiCanvas::onEnable() {
    engine().service<UiSystem>().addCanvas(*this);
}

void UiCanvas::onDisable() {
    shown_ = false;
    if (auto* ui = engine().findService<UiSystem>()) ui->removeCanvas(*this);
}

void UiRect::setLayout(const UiLayout& l) {
    anchorMin = l.anchorMin;
    anchorMax = l.anchorMax;
    pivot = l.pivot;
    size = l.size;
    offset = l.offset;
}

void UiRect::placePivotAt(Vec2 canvasPoint) {
    // The parent's box as the next layout will see it; objects without a UiRect pass their
    // parent's box through. An element that is hidden now may never have been laid out, so
    // the box comes from the nearest laid-out ancestor rather than from this rectangle.
    std::optional<UiBox> parent;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        Object& o = t->object();
        if (auto* r = o.getComponent<UiRect>()) {
            if (r->laidOut_) parent = r->layoutBox_;
            break;
        }
        if (auto* c = o.getComponent<UiCanvas>()) {
            if (c->shown()) parent = c->rootBox();
            break;
        }
    }
    if (!parent && laidOut_) parent = parentBox_;
    if (!parent) return;
    Vec2 lo = parent->pointAt(anchorMin);
    Vec2 hi = parent->pointAt(anchorMax);
    offset = canvasPoint - (lo + (hi - lo) * pivot);
}

} // namespace eng
