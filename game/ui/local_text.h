#pragma once
// A scene label's text by its catalogue key (see game/ui/texts.h): the label on the same object
// shows the key's text in the player's language, and reads it again when the language changes.

#include <string>

#include "engine/scene/component.h"

namespace game {

class LocalText final : public eng::Cloneable<LocalText, eng::Behaviour> {
public:
    std::string key;

    void onEnable() override { show(); }
    void update() override;
    // Reads the text again now (the language changed while the game stands still).
    void show();

private:
    int shown_ = -1; // the catalogue's version last shown
};

} // namespace game
