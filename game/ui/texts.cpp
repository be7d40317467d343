/*
 * Looks up texts by key in the embedded catalogues and keeps the player's language and text size.
 * The catalogue is split once into a table of views that all lookups share; the settings come from
 * the save on the first getter call, or again through reload. A change of language raises
 * version_, by which shown texts can tell they are stale, while a change of size goes straight to
 * the UI system.
 */
#include "game/ui/texts.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/scene/locale.h"
#include "engine/ui/ui_system.h"
#include "game/core/save_system_manager.h"
#include "game/ui/text_catalogue.h"

namespace game {

namespace {

// The catalogues' keys and texts, found once in the embedded runs of NUL-ended strings.
struct Table {
    std::vector<std::string_view> keys, texts; // texts[language * keys + key]
    Table() {
        // Each view ends at its NUL, and the next starts one past it: in "On\0Off\0" the second
        // begins at 2 + 1 = 3. The views point into the embedded arrays, which last as long as the
        // program, so nothing is copied.
        const auto split = [](const char* run, std::size_t count, std::vector<std::string_view>& out) {
            for (std::size_t i = 0; i < count; ++i) {
                out.emplace_back(run);
                run += out.back().size() + 1;
            }
        };
        split(catalogue::kKeys, static_cast<std::size_t>(catalogue::kKeyCount), keys);
        split(catalogue::kTexts, static_cast<std::size_t>(catalogue::kKeyCount * catalogue::kLanguageCount),
              texts);
    }
};

const Table& table() {
    static const Table t;
    return t;
}

// The binary search relies on the keys being sorted. lower_bound gives the first key not less than
// the one asked for, hence the equality test; -1 means no such key.
int keyIndex(std::string_view key) {
    const std::vector<std::string_view>& keys = table().keys;
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? static_cast<int>(it - keys.begin()) : -1;
}

int languageIndex(std::string_view code) {
    for (int i = 0; i < catalogue::kLanguageCount; ++i)
        if (code == catalogue::kLanguages[i]) return i;
    return -1;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char may hold, so each goes through
    // unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string_view Texts::match(std::string_view systemTag) {
    // "de_AT.UTF-8@euro" and "pt-br" alike: the language, and the region after it.
    const std::string tag = lower(systemTag.substr(0, systemTag.find_first_of(".@")));
    const std::string lang = tag.substr(0, tag.find_first_of("-_"));
    // Exactly first ("pt-BR"), then by the language alone (the only Portuguese is Brazil's).
    for (int i = 0; i < catalogue::kLanguageCount; ++i) {
        std::string code = lower(catalogue::kLanguages[i]);
        std::replace(code.begin(), code.end(), '_', '-');
        std::string wanted = tag;
        std::replace(wanted.begin(), wanted.end(), '_', '-');
        if (code == wanted) return catalogue::kLanguages[i];
    }
    // "pt_PT" has no exact match if the game has only "pt-BR", but both cut down to "pt" and so it
    // is chosen. With several regions of one language, the first in the list wins.
    for (int i = 0; i < catalogue::kLanguageCount; ++i) {
        const std::string code = lower(catalogue::kLanguages[i]);
        if (!lang.empty() && code.substr(0, code.find('-')) == lang) return catalogue::kLanguages[i];
    }
    return catalogue::kLanguages[0];
}

void Texts::load() {
    if (loaded_) return;
    loaded_ = true;
    const std::string saved = SaveSystemManager::LoadField(kLanguageKey, std::string());
    if (const int i = languageIndex(saved); i >= 0) {
        language_ = i;
    } else {
        // Nothing saved (or a code this game does not have): the first start. Where the system
        // has no say (a replay, a test) nothing is written, so such a game's save is unchanged.
        const std::optional<std::string>& wish = engine_.service<eng::LanguagePreference>().language;
        // match returns only codes from kLanguages, so the index found here cannot be -1.
        language_ = languageIndex(wish ? match(*wish) : std::string_view(catalogue::kLanguages[0]));
        if (wish) SaveSystemManager::SaveField(kLanguageKey, std::string(catalogue::kLanguages[language_]));
    }
    large_ = SaveSystemManager::LoadField(kLargeTextKey, false);
    applyTextScale();
    // Raised on every load, even if the language came out the same, so texts already shown are
    // read again after a reload.
    ++version_;
}

std::string_view Texts::get(std::string_view key) {
    load();
    const int k = keyIndex(key);
    // Texts lie language by language: with 100 keys, key 7 of language 2 is at 2 * 100 + 7 = 207.
    // For an unknown key the caller's own view comes back, valid only as long as the caller's
    // string.
    return k < 0 ? key : table().texts[static_cast<std::size_t>(language_ * catalogue::kKeyCount + k)];
}

// Needs no load, since the languages share one list of keys.
bool Texts::has(std::string_view key) const {
    return keyIndex(key) >= 0;
}

std::string_view Texts::language() {
    load();
    return catalogue::kLanguages[language_];
}

int Texts::languageCount() {
    return catalogue::kLanguageCount;
}

std::string_view Texts::languageAt(int index) {
    return index >= 0 && index < catalogue::kLanguageCount ? catalogue::kLanguages[index]
                                                           : std::string_view();
}

// The code is saved even when it is already the current one, but version_ moves only on a real
// change.
bool Texts::setLanguage(std::string_view code) {
    load();
    const int i = languageIndex(code);
    if (i < 0) return false;
    SaveSystemManager::SaveField(kLanguageKey, std::string(code));
    if (i != language_) {
        language_ = i;
        ++version_;
    }
    return true;
}

void Texts::nextLanguage() {
    // The remainder wraps the list: with 3 languages, index 2 goes to 3 % 3 = 0.
    setLanguage(catalogue::kLanguages[(language_ + 1) % catalogue::kLanguageCount]);
}

bool Texts::largeText() {
    load();
    return large_;
}

void Texts::setLargeText(bool on) {
    load();
    large_ = on;
    SaveSystemManager::SaveField(kLargeTextKey, on);
    applyTextScale();
}

// The scale is set outright, not multiplied, so applying it twice changes nothing.
void Texts::applyTextScale() {
    engine_.service<eng::UiSystem>().setTextScale(large_ ? kLargeScale : 1.0f);
}

} // namespace game
