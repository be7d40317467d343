#pragma once
// The catalogues as the build embeds them (scripts/lib/embed-texts makes the table from
// content/lang/*.json). Read them through Texts (game/ui/texts.h), not here.

namespace game::catalogue {

extern const int kLanguageCount;
extern const int kKeyCount;
extern const char* const kLanguages[]; // codes; English first
extern const char* const kKeys[];      // sorted
extern const char* const kTexts[];     // language-major: kTexts[language * kKeyCount + key]

} // namespace game::catalogue
