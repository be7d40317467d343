/*
 * Checks text measuring, line breaking, UTF-8 decoding, the glyph atlas, placement in a box and
 * the errors of a failed load, all without creating a GL context. The fixture loads the default
 * font once and its tests share it, so glyphs added to the atlas by one test are still there for
 * the next. For that reason the atlas test compares versions before and after a request instead of
 * expecting fixed numbers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/render/draw_list.h"
#include "engine/render/font.h"

namespace eng {
namespace {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto f = Font::loadDefault(&error);
        ASSERT_TRUE(f) << error;
        // The font moves to the heap so that it outlives this function; TearDownTestSuite deletes
        // it.
        font_ = new Font(std::move(*f));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    Font& font() { return *font_; }
    static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST_F(FontTest, MeasuresWithoutAnyGl) {
    EXPECT_EQ(font().measure("", 32), Vec2(0, 0));
    Vec2 hello = font().measure("Hello", 32);
    // The bounds are loose, 48 to 128 for five letters at size 32, so they catch a wrong scale
    // without fixing the font's exact advances.
    EXPECT_GT(hello.x, 32 * 1.5f);
    EXPECT_LT(hello.x, 32 * 4.0f);
    EXPECT_FLOAT_EQ(hello.y, font().lineHeight(32));
    // DejaVu's line is a little taller than its em.
    EXPECT_GT(font().lineHeight(32), 32);
    EXPECT_LT(font().lineHeight(32), 48);
    EXPECT_GT(font().measure("WWW", 32).x, font().measure("iii", 32).x * 2);
}

TEST_F(FontTest, SizeScalesLinearly) {
    Vec2 a = font().measure("Scrap Town 123", 20);
    Vec2 b = font().measure("Scrap Town 123", 60);
    EXPECT_NEAR(b.x, a.x * 3, 1e-3f);
    EXPECT_NEAR(b.y, a.y * 3, 1e-3f);
}

TEST_F(FontTest, LinesAndWrapping) {
    const float line = font().lineHeight(30);
    Vec2 two = font().measure("wide line\nx", 30);
    EXPECT_FLOAT_EQ(two.y, 2 * line);
    EXPECT_FLOAT_EQ(two.x, font().measure("wide line", 30).x);
    EXPECT_FLOAT_EQ(font().measure("a\n", 30).y, 2 * line); // a trailing break opens an empty line

    const float word = font().measure("money", 30).x;
    // Room for two and a half words: two words and the space between them fit, and the third
    // starts a new line.
    auto lines = font().breakLines("money money money", 30, word * 2.5f);
    ASSERT_EQ(lines.size(), 2u);
    // begin and end are byte offsets into the text, with end exclusive. The space at the break
    // belongs to neither line's visible text, so the first line ends right after its second word.
    EXPECT_EQ(std::string("money money money").substr(lines[0].begin, lines[0].end - lines[0].begin),
              "money money");
    EXPECT_LE(lines[0].width, word * 2.5f);
    // A word wider than the box keeps a line of its own instead of vanishing.
    auto narrow = font().breakLines("a unbreakable b", 30, word * 0.5f);
    // The lines are "a", "unbreakable" and "b". The last one being a single byte long shows that
    // breaking carries on properly after the oversized word.
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_GT(narrow[1].width, word * 0.5f);
    EXPECT_EQ(narrow[2].end - narrow[2].begin, 1u);
}

TEST_F(FontTest, BrokenUtf8MeasuresAsReplacementGlyphs) {
    const std::string broken = "a\xff\xc3"; // stray byte, then a cut-off two-byte sequence
    Vec2 size = font().measure(broken, 32);
    EXPECT_GT(size.x, font().measure("a", 32).x);
    EXPECT_FLOAT_EQ(size.y, font().lineHeight(32));
}

TEST(Utf8, DecodesAndRejects) {
    struct Case {
        std::string text;
        std::vector<char32_t> codes;
    };
    // Malformed input gives one U+FFFD for each rejected byte: two for the overlong pair, three
    // for the surrogate. Decoding then picks up at the next byte, so the x after a stray
    // continuation survives.
    const Case cases[] = {
        {"A", {U'A'}},
        {"\xc3\xa9", {0xE9}},                       // é
        {"\xe2\x82\xac", {0x20AC}},                 // €
        {"\xf0\x9f\x9a\x9a", {0x1F69A}},            // a truck
        {"\xc0\xaf", {0xFFFD, 0xFFFD}},             // overlong
        {"\xed\xa0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // surrogate
        {"\xe2\x82", {0xFFFD, 0xFFFD}},             // cut short
        {"\x80x", {0xFFFD, U'x'}},                  // stray continuation
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // decodeUtf8 moves pos forward itself. It has to consume at least one byte even on bad
        // input, or this loop would never end.
        for (std::size_t pos = 0; pos < c.text.size();)
            got.push_back(decodeUtf8(c.text, pos));
        EXPECT_EQ(got, c.codes) << "text of " << c.text.size() << " bytes";
    }
}

TEST_F(FontTest, GlyphsLandInTheAtlasOnce) {
    // Q must not have been requested from the shared font by an earlier test, or the version would
    // not rise below.
    std::uint32_t before = font().atlasVersion();
    const AtlasGlyph& g = font().glyph(U'Q');
    ASSERT_TRUE(g.visible);
    EXPECT_GT(g.size.x, 10);
    EXPECT_LT(g.uvMin.x, g.uvMax.x);
    EXPECT_LT(g.uvMin.y, g.uvMax.y);
    std::uint32_t after = font().atlasVersion();
    EXPECT_GT(after, before);
    font().glyph(U'Q');
    // A repeated request finds the glyph already there and leaves the version alone, so a texture
    // made from the atlas need not be refreshed.
    EXPECT_EQ(font().atlasVersion(), after);
    EXPECT_FALSE(font().glyph(U' ').visible);
}

TEST_F(FontTest, TextIsPlacedInItsBoxByAlignment) {
    UiLayer layer;
    TextStyle style;
    style.size = 40;
    style.align = TextAlign::Right;
    style.vAlign = TextVAlign::Bottom;
    Rect box{100, 100, 400, 200};
    Vec2 size = layer.text(font(), "Hi", box, style);
    ASSERT_EQ(layer.quads.size(), 2u);
    EXPECT_FLOAT_EQ(size.x, font().measure("Hi", 40).x);
    float right = 0, bottom = 0;
    for (const UiQuad& q : layer.quads) {
        // Takes the outermost edges over both quads, since alignment applies to the text as a
        // whole.
        right = std::max(right, q.rect.x + q.rect.width);
        bottom = std::max(bottom, q.rect.y + q.rect.height);
        EXPECT_EQ(q.font, &font());
    }
    // Glyph boxes carry a few pixels of distance field around the outline.
    EXPECT_NEAR(right, 500, 12);
    // The box ends at 100 + 200 = 300. Neither H nor i has a descender, so the quads may stop
    // short of that, while the margin around the glyphs may carry them slightly past it.
    EXPECT_GT(bottom, 260);
    EXPECT_LT(bottom, 312);
}

TEST(FontLoad, ErrorsNameTheProblem) {
    std::string error;
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);

    // The process id keeps test processes running side by side from sharing the file.
    std::string path = ::testing::TempDir() + "not_a_font_" + std::to_string(::getpid()) + ".ttf";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // load reads the file.
    std::ofstream(path) << "this is a text file, not a font";
    EXPECT_FALSE(Font::load(path, &error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    std::remove(path.c_str());

    EXPECT_FALSE(Font::fromBytes({}, &error));
    EXPECT_FALSE(Font::fromBytes({0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0}, &error)); // table directory cut off
}

} // namespace
} // namespace eng
