#pragma once
// A floating text: a clone of a popup template shown a little above a point, with a touch
// of sideways scatter, then left where it appeared. The template's first child carries the
// label; its motion and removal belong to the template.
//
// Counts ("+5") that come in quick succession from one point add up in the popup still rising
// from there ("+15") instead of piling new ones on top of it into an unreadable blob.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

// Kept on the point: the popup it last raised and the count that popup shows.
class TextPopupTally final : public eng::Cloneable<TextPopupTally, eng::Component> {
public:
    static constexpr float kMergeSeconds = 0.45f; // real seconds; later counts raise a popup of their own

    eng::Ref<eng::Object> popup;
    long long count = 0;
    float since = 0; // real time of the popup's start
};

void spawnTextPopup(eng::Object& prefab, eng::Object& point, const std::string& text);

} // namespace game
