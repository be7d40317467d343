#pragma once
// The game's font for everyone in an engine: text measurement for UI layout (with or without
// a renderer, so headless runs lay out exactly like the window) and glyphs for drawing.

#include <optional>

#include "engine/render/font.h"
#include "engine/scene/service.h"
#include "engine/ui/text_measurer.h"

namespace eng {

class Engine;

class FontMeasurer : public TextMeasurer {
public:
    explicit FontMeasurer(const Font& font) : font_(font) {}
    Vec2 measure(std::string_view text, float fontSize, float wrapWidth = 0) const override {
        return font_.measure(text, fontSize, wrapWidth);
    }

private:
    const Font& font_;
};

class FontService : public Service {
public:
    explicit FontService(Engine& engine);
    // The default font, loaded on first use; null (with the reason logged once) when it is missing.
    Font* font();
    // Measures with the font, or with fixed advances when there is no font.
    const TextMeasurer& measurer();

private:
    bool tried_ = false;
    std::optional<Font> font_;
    std::optional<FontMeasurer> measurer_;
    FixedAdvanceMeasurer fallback_;
};

// Has the UI measure its text with the game's font. The render service does this itself when
// it draws; headless runs call it so their layout matches.
void useGameFontForUi(Engine& engine);

} // namespace eng
