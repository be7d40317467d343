/*
 * Clones a popup under a point, writes its label, offsets it at random and detaches it.
 */
#include "game/ui/text_popup.h"

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "game/ui/ui_types.h"

namespace game {

void spawnTextPopup(eng::Object& prefab, eng::Object& point, const std::string& text) {
    eng::Object& popup = point.scene().instantiate(prefab, &point.transform());
    TextLabel* label = popup.transform().childCount() > 0
                           ? popup.transform().child(0).object().getComponent<TextLabel>()
                           : nullptr;
    // Without a label the popup is still placed.
    if (label)
        label->setText(text);
    else
        eng::log::error(prefab.name() + ": the text popup has no text label on its first child");

    eng::Random& random = point.engine().random();
    const float a = random.range(-0.5f, 0.5f);
    const float b = random.range(1.0f, 1.5f);
    // The offset is in the point's own space, so it is set while the popup is still its child: up
    // to 0.5 to either side, 1 to 1.5 up.
    popup.transform().setLocalPosition(eng::kLeft * a + eng::kUp * b);
    popup.transform().setParent(nullptr, true);
}

} // namespace game
