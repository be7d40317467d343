/*
 * Fills the town's closing card from a stats record and pops it open, or hides it again. The click
 * handlers set up in awake lead into the same public methods that other code can call. The numbers
 * become text through two static formatters that depend only on their argument. Each widget
 * reference is tested before use, so a card with some of them unset still shows the rest.
 */
#include "game/ui/finish_panel.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/engine.h"
#include "engine/tween/tween.h"
#include "game/core/town_finish.h"
#include "game/core/towns.h"
#include "game/ui/texts.h"

namespace game {

void FinishPanel::awake() {
    // The handlers capture a Ref and test it at each click instead of relying on a bare this
    // pointer.
    const eng::Ref<FinishPanel> self(this);
    if (closeButton)
        closeButton->onClick.addListener([self] {
            if (self) self.get()->Close();
        });
    if (nextButton)
        nextButton->onClick.addListener([self] {
            if (self) self.get()->NextTown();
        });
    if (nextLabel) nextLabel->setText(std::string(Texts::of(engine()).get(towntext::kNextTown)));
}

void FinishPanel::Show(const TownStats& stats) {
    if (timeTxt) timeTxt->setText(formatPlayTime(stats.playSeconds));
    if (wrecksTxt) wrecksTxt->setText(formatCount(stats.wrecksPressed));
    if (moneyTxt) moneyTxt->setText(formatCount(stats.moneyEarned));
    if (nextButton) nextButton->object().setActive(nextTown(currentTown(), engine()) != nullptr);
    if (!panel) return;
    panel->setActive(true);
    // Set back before the tween, or a second Show would start at full size and not grow. OutBack
    // runs a little past 1 before it settles.
    panel->transform().setLocalScale({0.6f, 0.6f, 0.6f});
    eng::tween::scale(*panel, {1, 1, 1}, 0.35f).ease(eng::Ease::OutBack);
}

void FinishPanel::Close() {
    if (panel) panel->setActive(false);
}

void FinishPanel::NextTown() {
    if (const Town* next = nextTown(currentTown(), engine())) travelTo(*next, engine());
}

bool FinishPanel::isOpen() const {
    return panel && panel->activeInHierarchy();
}

std::string FinishPanel::formatPlayTime(double seconds) {
    // Tested before the cast, since converting NaN or infinity to an integer is undefined.
    // Fractions are cut: 59.9 shows as 0:59.
    const long long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

// The sign is dropped in unsigned arithmetic, so even the lowest long long does not overflow.
std::string FinishPanel::formatCount(long long value) {
    // Built by appending: GCC 12 warns falsely about inserting into a short string.
    const std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                        : static_cast<unsigned long long>(value));
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 12600, i = 2 leaves
        // three, giving 12,600. Without i > 0, 600 would start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace game
