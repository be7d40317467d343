#pragma once
// The world marker of one tutorial step; its view is shown while the step is active.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class TutorialPoint final : public eng::Cloneable<TutorialPoint, eng::Behaviour> {
public:
    int tutorialPointIndex = 0;
    eng::Ref<eng::Object> tutorialView;
};

} // namespace game
