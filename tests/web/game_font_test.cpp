// The browser build's font is cut down to the glyphs the game needs. Every text the game can
// show, from the content folder and from the code, must find all its glyphs in it and lay
// out exactly as it does in the whole font.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/font.h"
#include "game/core/game_controller.h"

namespace {

namespace fs = std::filesystem;

void collectStrings(const nlohmann::json& value, const std::string& where,
                    std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_string()) {
        out.emplace_back(value.get<std::string>(), where);
    } else if (value.is_array() || value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_object()) out.emplace_back(it.key(), where);
            // A catalogue's "page." texts are the web page's, drawn with the browser's fonts.
            if (value.is_object() && it.key().rfind("page.", 0) == 0) continue;
            collectStrings(*it, where, out);
        }
    }
}

// Every string in every JSON file of the content folder (scene texts, tutorial lines, text
// catalogues in any language), with the file it came from.
std::vector<std::pair<std::string, std::string>> contentTexts() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& entry : fs::recursive_directory_iterator(SCRAP_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        collectStrings(nlohmann::json::parse(in), entry.path().string(), texts);
    }
    return texts;
}

// The texts the code puts together itself: counters, prices, levels, pop-ups, prompts.
std::vector<std::string> codeTexts() {
    std::vector<std::string> texts = {"0123456789", "+5",  "+125",        "3 / 10",
                                      "   Lv.7",    "MAX", "Tap to play", "paused"};
    for (auto type : {game::GameController::UpgradeTypes::Speed, game::GameController::UpgradeTypes::Level,
                      game::GameController::UpgradeTypes::Capacity})
        texts.emplace_back(game::GameController::nameOf(type));
    return texts;
}

// The characters of `text` the font has no glyph for.
std::u32string missing(const eng::Font& font, const std::string& text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = eng::decodeUtf8(text, pos);
        if (cp != U'\n' && !font.hasGlyph(cp)) out += cp;
    }
    return out;
}

std::string hex(const std::u32string& cps) {
    std::string out;
    char buf[16];
    for (char32_t c : cps) {
        std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

class GameFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto cut = eng::Font::load(SCRAP_GAME_FONT, &error);
        ASSERT_TRUE(cut) << error;
        auto whole = eng::Font::load(SCRAP_FULL_FONT, &error);
        ASSERT_TRUE(whole) << error;
        game.emplace(std::move(*cut));
        full.emplace(std::move(*whole));
    }
    std::optional<eng::Font> game, full;
};

TEST_F(GameFontTest, EveryTextOfTheGameHasAllItsGlyphsAndItsOwnWidth) {
    std::vector<std::pair<std::string, std::string>> texts = contentTexts();
    ASSERT_GT(texts.size(), 100u) << "the content folder's texts were not found in " << SCRAP_CONTENT_DIR;
    // Every language's catalogue is among them, so the cut font holds each one's letters.
    for (const char* code : {"en", "es", "de", "fr", "pt-BR", "ru"}) {
        const fs::path catalogue = fs::path(SCRAP_CONTENT_DIR) / "lang" / (std::string(code) + ".json");
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&](const auto& t) {
                                    return fs::path(t.second).lexically_normal() ==
                                           catalogue.lexically_normal();
                                }))
            << catalogue << " was not read";
    }
    for (const std::string& t : codeTexts())
        texts.emplace_back(t, "the code");
    for (const auto& [text, where] : texts) {
        EXPECT_EQ(hex(missing(*game, text)), "") << "\"" << text << "\" from " << where;
        EXPECT_FLOAT_EQ(game->measure(text, 40).x, full->measure(text, 40).x)
            << "\"" << text << "\" from " << where;
        // Drawing it puts a real outline in the atlas for every visible character.
        for (std::size_t pos = 0; pos < text.size();) {
            char32_t cp = eng::decodeUtf8(text, pos);
            if (cp != U' ' && cp != U'\n' && cp != U'\u00a0') {
                EXPECT_TRUE(game->glyph(cp).visible)
                    << "U+" << std::hex << static_cast<unsigned>(cp) << " in \"" << text << "\"";
            }
        }
    }
}

TEST_F(GameFontTest, ACharacterNoTextUsesIsLeftOutAndFound) {
    // Greek is in the whole font but in no text of the game: the cut font must not carry it,
    // and the check above would name it.
    EXPECT_EQ(hex(missing(*full, "Φορτηγό")), "");
    EXPECT_EQ(hex(missing(*game, "Tap Φορτηγό")), " U+03A6 U+03BF U+03C1 U+03C4 U+03B7 U+03B3 U+03CC");
    EXPECT_LT(fs::file_size(SCRAP_GAME_FONT), fs::file_size(SCRAP_FULL_FONT) / 10);
}

} // namespace
