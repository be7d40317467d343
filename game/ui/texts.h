#pragma once
// Every text a player reads, in the player's language, and the larger text setting.
//
// The texts live in one catalogue per language, content/lang/CODE.json, a flat object of
// key -> text that the build embeds in the game. To add a text: give it a key in en.json and
// the same key, translated, in every other file there (the catalogue test fails until every
// file has exactly en.json's keys). Then show it by its key: a LocalText component beside a
// scene's label ({"type": "LocalText", "fields": {"key": "settings.music"}}), or in code
//   label->setText(std::string(Texts::of(engine()).get("upgrade.max")));
// Scene fields that name lines (the tutorial's hints, the guide's lines) hold keys too. A key
// the catalogue lacks reads as itself. Log lines and analytics events are never translated.
// Keys starting "page." are the web page's own texts (web/index.html), not the game's.
//
// The language is kept in the save. On the first start (nothing saved) it follows the system's
// language where the platform reports one (the browser's, the desktop's LANG), and that choice
// is saved at once; without a report the game speaks English and writes nothing.

#include <string>
#include <string_view>

#include "engine/scene/engine.h"
#include "engine/scene/service.h"

namespace game {

class Texts : public eng::Service {
public:
    static constexpr const char* kLanguageKey = "settings.language";
    static constexpr const char* kLargeTextKey = "settings.largeTextOn";
    // How much larger every text on the screen is drawn with large text on (a text its box
    // cannot hold that large shrinks back to fit).
    static constexpr float kLargeScale = 1.25f;

    explicit Texts(eng::Engine& engine) : engine_(engine) {}
    static Texts& of(eng::Engine& engine) { return engine.service<Texts>(); }

    // The text of `key` in the player's language; the key itself where there is none.
    std::string_view get(std::string_view key);
    bool has(std::string_view key) const;

    // The language's code ("en", "pt-BR"); the languages in the settings' order.
    std::string_view language();
    static int languageCount();
    static std::string_view languageAt(int index);
    // Sets it (a code the game has) and keeps it in the save; false for any other code.
    bool setLanguage(std::string_view code);
    // The next language after the current one, round the list.
    void nextLanguage();
    // Counts each change of language, so texts shown can tell when to be read again.
    int version() const { return version_; }

    bool largeText();
    void setLargeText(bool on);

    // The game's language for a system's language tag ("pt-BR", "de_AT.UTF-8", "fr"): the same
    // language, or English where the game has none (a "C" locale, an empty tag).
    static std::string_view match(std::string_view systemTag);

    // Reads the settings from the save (once; the getters do it on their first call).
    void load();
    // Reads them again: the town does at each load, as a game that starts anew would.
    void reload() {
        loaded_ = false;
        load();
    }

private:
    void applyTextScale();
    eng::Engine& engine_;
    bool loaded_ = false;
    int language_ = 0;
    int version_ = 0;
    bool large_ = false;
};

} // namespace game
