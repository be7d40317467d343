#pragma once
// What language the player's system speaks, as a service the platform fills when it starts
// and the game reads when it first starts.

#include <optional>
#include <string>

#include "engine/scene/service.h"

namespace eng {

class LanguagePreference : public Service {
public:
    explicit LanguagePreference(Engine&) {}
    // The system's language tag as it gives it ("pt-BR" from a browser, "de_DE.UTF-8" from a
    // desktop's LANG), or nothing where the platform has no report (headless runs, node).
    std::optional<std::string> language;
};

} // namespace eng
