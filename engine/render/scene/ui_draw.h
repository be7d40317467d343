#pragma once
// The UI's draw list in the renderer's terms: one layer per UI layer, quads with their shapes
// and fills, sprites by name, text laid out with the game's font.

#include <functional>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/ui/ui_draw_list.h"

namespace eng {

class Font;

// A sprite's texture by name; an empty handle draws the quad in plain colour.
using SpriteLookup = std::function<TextureHandle(const std::string& name)>;

// Appends the UI's layers to `out`. Without a font, text is left out.
void appendUi(const UiDrawList& ui, DrawList& out, Font* font, const SpriteLookup& sprites);

} // namespace eng
