#pragma once
// A floating text: a clone of a popup template shown a little above a point, with a touch
// of sideways scatter, then left where it appeared. The template's first child carries the
// label; its motion and removal belong to the template.

#include <string>

#include "engine/scene/object.h"

namespace game {

void spawnTextPopup(eng::Object& prefab, eng::Object& point, const std::string& text);

} // namespace game
