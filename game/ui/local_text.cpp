/*
 * Rewrites the label only when the catalogue's version differs from the one last shown.
 */
#include "game/ui/local_text.h"

#include "engine/scene/object.h"
#include "engine/ui/graphics.h"
#include "game/ui/texts.h"

namespace game {

void LocalText::update() {
    if (shown_ != Texts::of(engine()).version()) show();
}

void LocalText::show() {
    Texts& texts = Texts::of(engine());
    if (eng::UiLabel* label = object().getComponent<eng::UiLabel>())
        label->setText(std::string(texts.get(key)));
    // Stored even without a label, so update does not try again each time.
    shown_ = texts.version();
}

} // namespace game
