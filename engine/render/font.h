#pragma once
// A TrueType font: text measurement from the font's metrics alone (no GL needed), and a glyph
// atlas of signed-distance glyphs, filled on demand, that draws crisp text at any size.
// Sizes are the em height in pixels. Text is UTF-8; bytes that are not valid UTF-8 read as U+FFFD.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace eng {

struct TextLine {
    std::size_t begin = 0, end = 0; // byte range in the text, without the line break
    float width = 0;
};

// One glyph in the atlas, in pixels of the atlas's base size.
struct AtlasGlyph {
    bool visible = false; // false for spaces and glyphs without outline
    Vec2 offset{0, 0};    // top-left corner relative to the pen on the baseline, y down
    Vec2 size{0, 0};
    Vec2 uvMin{0, 0}, uvMax{0, 0};
};

class Font {
public:
    // nullopt with a message naming the file when it cannot be read or is not a font.
    static std::optional<Font> load(const std::string& path, std::string* error = nullptr);
    static std::optional<Font> fromBytes(std::vector<unsigned char> data, std::string* error = nullptr,
                                         const std::string& name = "font data");
    // The game's font (DejaVu Sans); $SCRAP_FONT overrides the path.
    static std::optional<Font> loadDefault(std::string* error = nullptr);

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

    float ascent(float size) const;     // baseline below the top of a line
    float lineHeight(float size) const; // distance between baselines
    float advance(char32_t a, char32_t next, float size) const;
    // False where the font has no glyph and would draw its empty box instead.
    bool hasGlyph(char32_t codepoint) const;

    // Lines split at '\n' and, when wrapWidth > 0, at spaces so that no line is wider than
    // wrapWidth (a single word wider than that keeps its own line).
    std::vector<TextLine> breakLines(std::string_view text, float size, float wrapWidth = 0) const;
    // Width of the widest line and height of all lines; (0, 0) for empty text.
    Vec2 measure(std::string_view text, float size, float wrapWidth = 0) const;

    // The atlas is a one-channel distance image: 0.5 is the outline, one base pixel is
    // distanceScale() of the range.
    const AtlasGlyph& glyph(char32_t codepoint);
    const Image& atlas() const;
    float baseSize() const;
    float distanceScale() const;
    // Changes whenever glyphs are added, so a GPU copy knows when to refresh.
    std::uint32_t atlasVersion() const;
    // Unique per loaded font for the life of the process.
    std::uint64_t id() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads one code point and advances `pos`; invalid bytes give U+FFFD and skip one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

} // namespace eng
