/*
 * Loads a TrueType font with stb_truetype, measures and breaks UTF-8 text, and renders glyphs on
 * demand into one distance-field atlas. Measurements come straight from the font's metrics and
 * never touch the atlas; only asking for a glyph does. Metrics stay in font units until multiplied
 * by the scale for a one-pixel em and the wanted size, so one atlas serves every text size. The
 * atlas version rises when pixels are added, which lets a holder of a copy see that it is out of
 * date.
 */
#include "engine/render/font.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include <stb/stb_truetype.h>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace eng {

namespace {

constexpr float kBaseSize = 48;       // em pixels the atlas glyphs are made at
constexpr int kPadding = 6;           // pixels of distance field around each glyph
constexpr int kOnEdge = 128;          // distance value on the outline
// Six pixels of padding times 20 is 120, so outside the outline the field falls from 128 to about
// 8 at the padding's edge, just short of clamping at 0.
constexpr float kPixelDistScale = 20; // distance units per base pixel
constexpr int kAtlasSize = 1024;

std::atomic<std::uint64_t> nextFontId{1};

} // namespace

// Needs pos < s.size(). A valid sequence moves pos past all its bytes; a bad one gives U+FFFD and
// moves pos by a single byte, so decoding always progresses and picks up again at the next valid
// character.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    constexpr char32_t kBad = 0xFFFD;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    int extra;
    char32_t cp;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return kBad;
    }
    // The last continuation byte sits at pos + extra, so that index must exist: a three-byte lead
    // needs two more bytes after it.
    if (pos + static_cast<std::size_t>(extra) >= s.size()) {
        ++pos;
        return kBad;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char n = byte(pos + i);
        if ((n & 0xC0) != 0x80) {
            ++pos;
            return kBad;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values past Unicode's end. C0 80 decodes to 0, below
    // the two-byte minimum of 0x80, and so counts as bad.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kBad;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// info points into data's buffer, so data must stay unchanged for as long as the font is used.
// Glyphs are packed left to right on shelves, beginning one pixel in from the atlas edge.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0; // font units to pixels for a 1-pixel em
    int ascent = 0, descent = 0, lineGap = 0;
    Image atlas{kAtlasSize, kAtlasSize, 1, 0};
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool atlasFull = false;
    std::unordered_map<int, AtlasGlyph> glyphs; // by glyph index
    std::uint32_t version = 1;
    std::uint64_t id = nextFontId++;

    int glyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }

    float advanceUnits(char32_t a, char32_t next) const {
        int ga = glyphIndex(a);
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, ga, &adv, &lsb);
        if (next) adv += stbtt_GetGlyphKernAdvance(&info, ga, glyphIndex(next));
        return static_cast<float>(adv);
    }

    // Adds each advance with its kerning towards the next character, and none after the last.
    // Lines end at a space, a newline or the end of the text, none of which can fall inside a
    // valid UTF-8 sequence, so decoding does not run past end.
    float widthUnits(std::string_view text, std::size_t begin, std::size_t end) const {
        float w = 0;
        std::size_t pos = begin;
        if (pos >= end) return 0;
        char32_t cp = decodeUtf8(text, pos);
        while (true) {
            char32_t next = 0;
            std::size_t nextPos = pos;
            if (pos < end) next = decodeUtf8(text, nextPos);
            w += advanceUnits(cp, next);
            if (pos >= end) break;
            cp = next;
            pos = nextPos;
        }
        return w;
    }
};

// These members are defined here because destroying the unique_ptr needs the complete Impl. A
// moved-from Font has no Impl, so its other methods must not be called.
Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

std::optional<Font> Font::load(const std::string& path, std::string* error) {
    FileRead<std::vector<std::uint8_t>> data = readFileBytes(path);
    if (!data) {
        if (error)
            *error = (data.fault == FileFault::CannotOpen ? "cannot open font " : "cannot read font ") + path;
        return std::nullopt;
    }
    return fromBytes(std::move(data.bytes), error, path);
}

std::optional<Font> Font::fromBytes(std::vector<unsigned char> data, std::string* error,
                                    const std::string& name) {
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    // stb_truetype trusts its input; check the table directory fits before handing it over.
    const auto& d = impl->data;
    // The header takes 12 bytes and each table record 16, so a font with 10 tables needs at least
    // 172 bytes. The table count is big-endian.
    bool plausible = d.size() >= 12;
    if (plausible) {
        int tables = (d[4] << 8) | d[5];
        plausible = d.size() >= 12 + static_cast<std::size_t>(tables) * 16 && tables > 0;
    }
    // A font collection has its first font at a nonzero offset and is refused here too.
    if (!plausible || stbtt_GetFontOffsetForIndex(d.data(), 0) != 0 ||
        !stbtt_InitFont(&impl->info, impl->data.data(), 0)) {
        if (error) *error = name + " is not a TrueType font";
        return std::nullopt;
    }
    impl->unitScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    return Font(std::move(impl));
}

std::optional<Font> Font::loadDefault(std::string* error) {
    std::vector<std::string> paths;
    if (const char* env = std::getenv("SCRAP_FONT"); env && *env) paths.emplace_back(env);
    paths.emplace_back("/fonts/DejaVuSans.ttf"); // where the web build packs it
    paths.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::string last;
    // The first font that loads wins, so a failing SCRAP_FONT falls through to the fixed paths.
    // The error keeps only the reason for the last path tried.
    for (const std::string& p : paths) {
        if (auto f = load(p, &last)) return f;
    }
    if (error) *error = "no font found (" + last + "); install fonts-dejavu-core or set SCRAP_FONT";
    return std::nullopt;
}

float Font::ascent(float size) const {
    return static_cast<float>(impl_->ascent) * impl_->unitScale * size;
}

bool Font::hasGlyph(char32_t codepoint) const {
    // Index 0 is the font's missing-glyph shape.
    return impl_->glyphIndex(codepoint) != 0;
}

float Font::lineHeight(float size) const {
    // descent is normally negative, so subtracting it adds height: ascent 1900, descent -500 and
    // no gap on a 2048-unit em give 37.5 pixels at size 32.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->unitScale * size;
}

float Font::advance(char32_t a, char32_t next, float size) const {
    return impl_->advanceUnits(a, next) * impl_->unitScale * size;
}

// Splits at newlines first, then fills each line greedily with whole words. Empty text yields one
// empty line, and a trailing newline yields an extra empty line.
std::vector<TextLine> Font::breakLines(std::string_view text, float size, float wrapWidth) const {
    std::vector<TextLine> lines;
    const float scale = impl_->unitScale * size;
    auto width = [&](std::size_t b, std::size_t e) { return impl_->widthUnits(text, b, e) * scale; };
    std::size_t paraStart = 0;
    while (true) {
        std::size_t paraEnd = text.find('\n', paraStart);
        if (paraEnd == std::string_view::npos) paraEnd = text.size();
        std::size_t start = paraStart;
        if (wrapWidth <= 0) {
            lines.push_back({start, paraEnd, width(start, paraEnd)});
        } else {
            while (true) {
                std::size_t best = std::string_view::npos;
                float bestWidth = 0;
                std::size_t s = start;
                while (true) {
                    std::size_t space = text.find(' ', s);
                    // A space beyond paraEnd belongs to a later paragraph, so this candidate line
                    // ends with the paragraph.
                    std::size_t end = (space == std::string_view::npos || space > paraEnd) ? paraEnd : space;
                    float w = width(start, end);
                    // With wrapWidth 100, words 40 wide and spaces 10, two words measure 90 and
                    // fit; the third makes 140, so the line ends after the second.
                    if (w > wrapWidth && best != std::string_view::npos) break;
                    if (w > wrapWidth) { // a word too long for the line keeps its own line
                        best = end;
                        bestWidth = w;
                        break;
                    }
                    best = end;
                    bestWidth = w;
                    if (end == paraEnd) break;
                    s = end + 1;
                }
                lines.push_back({start, best, bestWidth});
                if (best >= paraEnd) break;
                start = best;
                // Spaces at the break belong to neither line. Skipping them also moves start
                // forward, which the loop relies on to finish.
                while (start < paraEnd && text[start] == ' ')
                    ++start;
                if (start >= paraEnd) break;
            }
        }
        if (paraEnd >= text.size()) break;
        paraStart = paraEnd + 1;
    }
    return lines;
}

Vec2 Font::measure(std::string_view text, float size, float wrapWidth) const {
    if (text.empty()) return {0, 0};
    auto lines = breakLines(text, size, wrapWidth);
    float w = 0;
    for (const TextLine& l : lines)
        w = std::max(w, l.width);
    return {w, lineHeight(size) * static_cast<float>(lines.size())};
}

// Caches by glyph index, so characters missing from the font share one entry. Blank glyphs and
// those that found no room are cached as invisible and not tried again. The returned reference
// survives later insertions, since unordered_map does not move its elements.
const AtlasGlyph& Font::glyph(char32_t codepoint) {
    Impl& m = *impl_;
    int index = m.glyphIndex(codepoint);
    auto it = m.glyphs.find(index);
    if (it != m.glyphs.end()) return it->second;
    AtlasGlyph g;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&m.info, m.unitScale * kBaseSize, index, kPadding, kOnEdge,
                                           kPixelDistScale, &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0) {
        // Keeps one empty pixel between neighbours. At shelfX 1000 a glyph 30 wide would need 1031
        // of 1024 pixels, so a new shelf opens below the tallest glyph of the current one.
        if (m.shelfX + w + 1 > kAtlasSize) {
            m.shelfX = 1;
            m.shelfY += m.shelfHeight + 1;
            m.shelfHeight = 0;
        }
        if (m.shelfY + h + 1 > kAtlasSize) {
            if (!m.atlasFull) log::warning("font atlas is full; further glyphs are not drawn");
            m.atlasFull = true;
        } else {
            for (int y = 0; y < h; ++y)
                std::memcpy(&m.atlas.pixels[static_cast<std::size_t>(m.shelfY + y) * kAtlasSize + m.shelfX],
                            sdf + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w));
            g.visible = true;
            g.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
            g.size = {static_cast<float>(w), static_cast<float>(h)};
            g.uvMin = Vec2(m.shelfX, m.shelfY) / static_cast<float>(kAtlasSize);
            g.uvMax = Vec2(m.shelfX + w, m.shelfY + h) / static_cast<float>(kAtlasSize);
            m.shelfX += w + 1;
            m.shelfHeight = std::max(m.shelfHeight, h);
            ++m.version;
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return m.glyphs.emplace(index, g).first->second;
}

const Image& Font::atlas() const {
    return impl_->atlas;
}
float Font::baseSize() const {
    return kBaseSize;
}
float Font::distanceScale() const {
    // The change per base pixel once atlas bytes are read as 0 to 1: 20 / 255, about 0.078.
    return kPixelDistScale / 255.0f;
}
std::uint32_t Font::atlasVersion() const {
    return impl_->version;
}
std::uint64_t Font::id() const {
    return impl_->id;
}

} // namespace eng
