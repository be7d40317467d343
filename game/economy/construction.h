#pragma once
// A construction site: the player pays its price a little at a time; once paid the site
// gives way to its finished building and the objects it unlocks. The amount paid, the
// unlocks and the expansion's camera tour survive a restart, and a site found fully paid
// at start is built again, putting the truck back next to it.

#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphics.h"

namespace game {

class Construction final : public eng::Cloneable<Construction, eng::Behaviour> {
public:
    static constexpr const char* kPaidSuffix = "constructionHaveItems";
    static constexpr const char* kCameraSuffix = "cameraMoved";
    static constexpr const char* kUnlockedSuffix = "unlocked";
    static constexpr int kMaxDecorativeItems = 5;

    bool unlocked = false;
    eng::Ref<eng::Object> builtObject;
    std::vector<eng::Ref<eng::Object>> unhideObjectsListAfterBuilt;
    bool isExpandConstruction = false;
    eng::Ref<eng::Object> priceBox;
    eng::Ref<eng::UiLabel> itemsNeedsTxt;
    eng::Ref<eng::Object> itemReceivePoint;
    int constructionPrice = 0;
    int constructionHaveItems = 0;
    eng::Ref<eng::Object> playerPosAfterBuilding;
    eng::Ref<eng::Object> unlockerCM;
    bool cameraMoved = false;
    eng::Ref<eng::Object> particlePos;
    eng::RoutineHandle finishCheck;

    void start() override;

    // One paying step: takes up to `value` (never more than is missing or than the player
    // has) through the player's money, saves, and re-arms the completion check.
    void AddMoneyToConstruction(int value);
    void CheckSaves();
    void ScaleUpPriceBox();
    void ScaleDownPriceBox();
    // Re-enables the truck's mover after the completion moved the truck.
    void EnableCharController();

private:
    void CheckOnFinishConstruction();
    void UpdateItemsNeedsText();
    eng::Routine CheckOnFinishRoutine();
    void throwDecorativeMoney();
    // The paid amount is kept under the parent's name (the site's place in the town).
    std::string paidKey() const;
};

} // namespace game
