/*
 * Builds the frame's plain data and reduces it to a comparable number. Text becomes one quad per
 * visible glyph, with the font supplying line breaks, metrics and atlas positions. Quads are
 * appended to a layer in call order, which is also their drawing order. The signature reads the
 * camera and the finished screen layers, so it belongs after the UI has been filled in.
 */
#include "engine/render/draw_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/font.h"

namespace eng {

void UiLayer::rect(Rect r, Color c) {
    UiQuad q;
    q.rect = r;
    q.color = c;
    quads.push_back(q);
}

// Walks a pen along each line from its aligned left edge. The box only positions the text and sets
// the wrap width: nothing is clipped, and text taller than a Middle box starts above it.
Vec2 UiLayer::text(Font& font, std::string_view text, Rect box, const TextStyle& style) {
    if (text.empty() || style.size <= 0) return {0, 0};
    auto lines = font.breakLines(text, style.size, style.wrap ? box.width : 0);
    const float lineHeight = font.lineHeight(style.size);
    const float total = lineHeight * static_cast<float>(lines.size());
    float top = box.y;
    if (style.vAlign == TextVAlign::Middle) top += (box.height - total) * 0.5f;
    if (style.vAlign == TextVAlign::Bottom) top += box.height - total;
    // Glyph offsets and sizes are in atlas pixels, made at baseSize() (48), so text of size 24
    // scales them by 0.5.
    const float scale = style.size / font.baseSize();
    float widest = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        widest = std::max(widest, line.width);
        float x = box.x;
        if (style.align == TextAlign::Center) x += (box.width - line.width) * 0.5f;
        if (style.align == TextAlign::Right) x += box.width - line.width;
        const float baseline = top + lineHeight * static_cast<float>(li) + font.ascent(style.size);
        std::size_t pos = line.begin;
        while (pos < line.end) {
            char32_t cp = decodeUtf8(text, pos);
            char32_t next = 0;
            // Peeks at the following character without moving pos, because advance() needs the
            // pair for kerning. The last character of a line gets 0, as in the width measurement,
            // so alignment and pen agree.
            if (pos < line.end) {
                std::size_t peek = pos;
                next = decodeUtf8(text, peek);
            }
            const AtlasGlyph& g = font.glyph(cp);
            if (g.visible) {
                UiQuad q;
                q.rect = {x + g.offset.x * scale, baseline + g.offset.y * scale, g.size.x * scale,
                          g.size.y * scale};
                q.color = style.color;
                q.uv = {g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y};
                q.font = &font;
                q.outlineColor = style.outlineColor;
                q.outlineWidth = style.outlineWidth;
                quads.push_back(q);
            }
            x += font.advance(cp, next, style.size);
        }
    }
    return {widest, total};
}

UiLayer& DrawList::screen() {
    if (!layers.empty() && layers.back().space == UiSpace::Screen) return layers.back();
    return addLayer(UiSpace::Screen);
}

// The reference points into the layers vector: adding another layer may move it, and reset() ends
// it.
UiLayer& DrawList::addLayer(UiSpace space, const Mat4& transform, bool depthTest) {
    UiLayer& l = layers.emplace_back();
    l.space = space;
    l.transform = transform;
    l.depthTest = depthTest;
    return l;
}

void DrawList::reset() {
    meshes.clear();
    billboards.clear();
    layers.clear();
}

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
    // Scaling the rotation's columns applies scale first, then rotation, then translation. With no
    // rotation, scale.x 2 and position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1);
    return m;
}

namespace {
// FNV-1a over the bytes of plain values.
struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    // Hashes the raw bytes of the value, so T must have no padding and hold no pointers to data
    // that matters.
    template <class T> void add(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};
} // namespace

std::uint64_t viewSignature(const DrawList& list) {
    Fingerprint f;
    f.add(list.camera.position);
    f.add(list.camera.rotation);
    f.add(list.camera.fieldOfView);
    for (const UiLayer& layer : list.layers) {
        if (layer.space != UiSpace::Screen) continue;
        // The count marks where a layer ends: the same three quads split 2+1 or 1+2 give different
        // input.
        f.add(layer.quads.size());
        for (const UiQuad& q : layer.quads) {
            f.add(q.rect.x);
            f.add(q.rect.y);
            f.add(q.rect.width);
            f.add(q.rect.height);
            f.add(q.color);
            f.add(q.uv);
            f.add(q.fillAmount);
        }
    }
    return f.h;
}

} // namespace eng
