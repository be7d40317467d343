/*
 * Both markers act whenever they are enabled, and skip whatever reference is empty.
 */
#include "game/economy/district_opening.h"

#include "game/traffic/ubani_cleaner.h"

namespace game {

void BuiltExpand::onEnable() {
    if (expandFences) expandFences->setActive(false);
}

void BuiltUban::onEnable() {
    if (tutorialMoneybool && tutorialMoney) tutorialMoney->setActive(false);
    if (!uban) return;
    eng::Transform* parent = transform().parent();
    // A marker whose parent is a root object has no grandparent, so no cleaner is marked open.
    eng::Transform* grandparent = parent ? parent->parent() : nullptr;
    if (!grandparent) return;
    if (UbaniCleaner* cleaner = grandparent->object().getComponent<UbaniCleaner>())
        cleaner->ubanOpened = true;
}

} // namespace game
