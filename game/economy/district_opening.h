#pragma once
// What a finished expansion or district switches on: the expansion drops the fences that
// closed it, and a district tells its cleaner it is open (the cleaner sits on the
// grandparent of the district's marker) and may hide the tutorial's money.

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class BuiltExpand final : public eng::Cloneable<BuiltExpand, eng::Behaviour> {
public:
    eng::Ref<eng::Object> expandFences;

    void onEnable() override;
};

class BuiltUban final : public eng::Cloneable<BuiltUban, eng::Behaviour> {
public:
    bool uban = false;
    eng::Ref<eng::Object> tutorialMoney;
    bool tutorialMoneybool = false;

    void onEnable() override;
};

} // namespace game
