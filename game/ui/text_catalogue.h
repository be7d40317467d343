#pragma once
// The catalogues as the build embeds them (scripts/lib/embed-texts makes the table from
// content/lang/*.json). Read them through Texts (game/ui/texts.h), not here.

namespace game::catalogue {

extern const int kLanguageCount;
extern const int kKeyCount;
extern const char* const kLanguages[]; // codes; English first
// Each text ends with a NUL, one after another (no table of pointers to download).
extern const char kKeys[];  // sorted
extern const char kTexts[]; // language by language, each in the keys' order

} // namespace game::catalogue
