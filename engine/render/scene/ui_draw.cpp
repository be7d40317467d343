/*
 * Translates the UI's draw list into layers of the renderer's draw list. appendUi walks the UI
 * layers and their items in order, opens one target layer for each, and copies quads and text into
 * it field by field. The small functions above it turn the UI's enums into the renderer's, with a
 * plain fallback for the value that needs no case of its own. Nothing is kept between calls.
 */
#include "engine/render/scene/ui_draw.h"

#include "engine/render/font.h"

namespace eng {

namespace {

ImageShape shapeOf(UiShape s) {
    switch (s) {
    case UiShape::Rounded:
        return ImageShape::Rounded;
    case UiShape::Circle:
        return ImageShape::Ellipse;
    case UiShape::Rect:
        break;
    }
    // With no default label, a compiler that checks enum switches can point out a newly added
    // shape. Until it gets a case, it comes out as a rectangle.
    return ImageShape::Rectangle;
}

FillMethod fillOf(UiFillMethod f) {
    switch (f) {
    case UiFillMethod::Horizontal:
        return FillMethod::Horizontal;
    case UiFillMethod::Vertical:
        return FillMethod::Vertical;
    case UiFillMethod::Radial:
        return FillMethod::Radial;
    case UiFillMethod::None:
        break;
    }
    return FillMethod::None;
}

FillOrigin originOf(UiFillOrigin o) {
    switch (o) {
    case UiFillOrigin::Right:
        return FillOrigin::Right;
    case UiFillOrigin::Bottom:
        return FillOrigin::Bottom;
    case UiFillOrigin::Top:
        return FillOrigin::Top;
    case UiFillOrigin::Left:
        break;
    }
    return FillOrigin::Left;
}

TextAlign alignOf(UiTextAlign a) {
    return a == UiTextAlign::Center  ? TextAlign::Center
           : a == UiTextAlign::Right ? TextAlign::Right
                                     : TextAlign::Left;
}

TextVAlign vAlignOf(UiTextVAlign a) {
    return a == UiTextVAlign::Middle   ? TextVAlign::Middle
           : a == UiTextVAlign::Bottom ? TextVAlign::Bottom
                                       : TextVAlign::Top;
}

} // namespace

void appendUi(const UiDrawList& ui, DrawList& out, Font* font, const SpriteLookup& sprites) {
    for (const UiDrawLayer& layer : ui.layers) {
        // Only world layers carry a transform. Items go in through this reference until the next
        // layer is opened.
        UiLayer& l =
            layer.world ? out.addLayer(UiSpace::World, layer.transform, true) : out.addLayer(UiSpace::Screen);
        for (const UiDrawItem& item : layer.items) {
            if (const auto* q = std::get_if<UiDrawQuad>(&item)) {
                UiQuad quad;
                quad.rect = {q->rect.x, q->rect.y, q->rect.width, q->rect.height};
                quad.color = q->color;
                // Without a name or a lookup the texture keeps its default. The test of `sprites`
                // is needed because calling an empty std::function throws.
                if (!q->sprite.empty() && sprites) quad.texture = sprites(q->sprite);
                quad.shape = shapeOf(q->shape);
                quad.cornerRadius = q->cornerRadius;
                quad.fill = fillOf(q->fill);
                quad.fillAmount = q->fillAmount;
                quad.fillOrigin = originOf(q->fillOrigin);
                quad.fillClockwise = q->fillClockwise;
                l.add(quad);
            } else if (const auto* t = std::get_if<UiDrawText>(&item); t && font) {
                // The font is dereferenced below, so this branch needs one. Without it a text item
                // matches neither branch, while the quads around it are still added.
                TextStyle style;
                style.size = t->fontSize;
                style.color = t->color;
                style.align = alignOf(t->align);
                style.vAlign = vAlignOf(t->vAlign);
                style.wrap = t->wrap;
                style.outlineColor = t->outlineColor;
                style.outlineWidth = t->outlineWidth;
                l.text(*font, t->text, {t->rect.x, t->rect.y, t->rect.width, t->rect.height}, style);
            }
        }
    }
}

} // namespace eng
