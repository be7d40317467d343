#pragma once
// The HUD's root: every other behaviour reaches the in-game panel through it.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"
#include "game/ui/in_game_panel.h"

namespace game {

class UIController final : public eng::Cloneable<UIController, eng::Behaviour> {
public:
    static eng::Ref<UIController> instance;

    eng::Ref<eng::UiLabel> fpsTxt;
    eng::Ref<InGamePanel> inGamePanel;

    void awake() override;
};

} // namespace game
