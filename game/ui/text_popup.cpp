/*
 * Raises floating texts and merges quick counts. The TextPopupTally on the point links one call to
 * the next: a count that finds a recent popup there rewrites its label, anything else clones the
 * prefab, and a cloned count becomes the new tally.
 */
#include "game/ui/text_popup.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_types.h"

namespace game {

namespace {

TextLabel* labelOf(eng::Object& popup) {
    return popup.transform().childCount() > 0 ? popup.transform().child(0).object().getComponent<TextLabel>()
                                              : nullptr;
}

// "+5" and the like: the number, or -1 for any other text.
long long countIn(const std::string& text) {
    if (text.size() < 2 || text[0] != '+') return -1;
    long long n = -1;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
    // The whole text must be the number: "+5k" stops before its end and "+-5" parses as negative,
    // so both give -1.
    return error == std::errc() && end == text.data() + text.size() && n >= 0 ? n : -1;
}

} // namespace

void spawnTextPopup(eng::Object& prefab, eng::Object& point, const std::string& text) {
    const float now = point.engine().time().unscaledTime;
    const long long count = countIn(text);
    TextPopupTally* tally = point.getComponent<TextPopupTally>();
    // since is not renewed by a merge. "+5" at 0 s and "+10" at 0.3 s make "+15", but a count at
    // 0.5 s raises a new popup.
    if (count >= 0 && tally && tally->popup && now - tally->since < TextPopupTally::kMergeSeconds)
        if (TextLabel* label = labelOf(*tally->popup)) {
            tally->count += count;
            std::string sum = "+";
            sum += std::to_string(tally->count);
            label->setText(sum);
            // A label still in motion gets no second punch on top.
            if (!eng::tween::isTweening(label->transform()))
                eng::tween::punchScale(label->transform(), eng::Vec3(0.15f), 0.2f, 8, 1);
            return;
        }

    eng::Object& popup = point.scene().instantiate(prefab, &point.transform());
    TextLabel* label = labelOf(popup);
    if (label)
        label->setText(text);
    else
        eng::log::error(prefab.name() + ": the text popup has no text label on its first child");

    eng::Random& random = point.engine().random();
    const float a = random.range(-0.5f, 0.5f);
    const float b = random.range(1.0f, 1.5f);
    popup.transform().setLocalPosition(eng::kLeft * a + eng::kUp * b);
    // It is parented to the point only to be placed relative to it; detaching with the world
    // position kept leaves it behind when the point moves.
    popup.transform().setParent(nullptr, true);

    if (count >= 0) {
        if (!tally) tally = &point.addComponent<TextPopupTally>();
        tally->popup = eng::Ref<eng::Object>(&popup);
        tally->count = count;
        tally->since = now;
    }
}

} // namespace game
